#pragma once
// The little arrows beside a numeric field: two auto-repeating tool buttons
// (up above down) that report the part pressed, 20 up and 21 down, at the
// press and at every repeat while held. The increment is the step the field
// takes per report (1 by default).

#include <cstdint>
#include <functional>

#include <QWidget>

class QToolButton;

class CXLittleArrows : public QWidget {
public:
    static constexpr std::int16_t kPartUp = 20;
    static constexpr std::int16_t kPartDown = 21;
    using Action = std::function<void(std::int16_t inPart)>;

    explicit CXLittleArrows(QWidget* inParent = nullptr);

    void SetIncrement(std::int32_t inIncrement) { mIncrement = inIncrement; }
    std::int32_t GetIncrement() const { return mIncrement; }
    // The one receiver of the reports (replaces the previous one).
    void SetAction(Action inAction) { mAction = std::move(inAction); }
    // What a press (or a repeat) of a part does.
    void Trigger(std::int16_t inPart);

    QToolButton* GetUpButton() const { return mUp; }
    QToolButton* GetDownButton() const { return mDown; }

protected:
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    QToolButton* mUp;
    QToolButton* mDown;
    std::int32_t mIncrement = 1;
    Action mAction;
};
