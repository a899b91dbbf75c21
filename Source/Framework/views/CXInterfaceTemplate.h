#pragma once
// A parsed interface file kept for the run: the widget tree of a Qt
// Designer file read once, then built again for each window without
// reading or parsing the file. Only the plain form of the files is kept
// (widgets placed by geometry, their properties, combo box items and tab
// pages); a file with anything else (layouts, spacers, actions ...) is
// refused.
//
// Templates are cached by path with the file's text, and parsed again
// when the text changes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QVariant>

#include "ControlID.h"

class QWidget;

class CXInterfaceTemplate {
public:
    // Makes one widget of a class with its parent and object name; null
    // when the class is unknown.
    using Factory = std::function<QWidget*(const QString& inClassName, QWidget* inParent, const QString& inName)>;

    struct Property {
        QByteArray name;
        QVariant value;
        bool isEnum = false; // an enum or set written as its keys
    };
    struct Node {
        QString className;
        QString name;
        std::vector<Property> properties;
        std::vector<QString> items; // combo box items
        QString tabTitle;           // a tab widget page's title
        std::vector<Node> children;
    };

    // The template of a file; null when the file cannot be read or is not
    // in the plain form.
    static std::shared_ptr<const CXInterfaceTemplate> Get(const std::string& inPath);
    // Parses the text of a file; null when it is not in the plain form.
    static std::shared_ptr<const CXInterfaceTemplate> Parse(const QByteArray& inText);

    // The top widget built under inParent (null: a window); null when a
    // class cannot be made (the widgets made so far are deleted).
    QWidget* Build(QWidget* inParent, const Factory& inFactory) const;

    const Node& Root() const { return mRoot; }
    // The first widget in the tree (depth first, the top included) whose
    // controlID property or object name is inID in either form; null when
    // there is none.
    const Node* FindNode(const std::string& inID) const;
    // The children of inNode built into inInto at their places in inNode;
    // false when a class cannot be made (what was made here is deleted).
    static bool BuildChildren(const Node& inNode, QWidget* inInto, const Factory& inFactory);
    // A node's control ID: its controlID property, else its object name in
    // the ID form; a zero signature when it has neither.
    static ControlID IDOf(const Node& inNode);
    // A node's geometry property (an empty rectangle without one).
    static QRect Geometry(const Node& inNode);

private:
    Node mRoot;
};
