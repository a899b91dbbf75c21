#pragma once
// The order Tab takes through a window's controls: the order one reads the
// window in, whatever order the controls were made in. The window is read
// by the rows it falls into, from the top; a row that falls into columns
// (a column of meters beside a column of buttons) column by column from the
// left, each read the same way; controls no clear gap separates row by row,
// left to right within a row.

#include <vector>

class QWidget;

struct TabOrder {
    // The controls under inRoot that take the focus by Tab. A control inside
    // another one that takes it (a spin box's field), or one that hands its
    // focus to another, is left to its owner.
    // Row by row from the top, left to right within a row (a dialog's rows
    // of fields):
    static std::vector<QWidget*> ControlsByRows(const QWidget* inRoot);
    // In reading order, the controls shown in inRoot's window only (hidden
    // ones would hold room they do not take):
    static std::vector<QWidget*> ControlsInReadingOrder(const QWidget* inRoot);
    // The control Tab (inForward) or Shift-Tab goes to from inFrom among the
    // shown and enabled controls of inRoot's window under inRoot, with
    // inRoot itself first when it takes the focus by Tab; round from the
    // last to the first. Null when there is none.
    static QWidget* Next(QWidget* inRoot, const QWidget* inFrom, bool inForward);
};
