#pragma once
// Answers the next message boxes the way a person would, and records what
// each box showed.
//
//     BoxAnswerer answer(BoxAnswerer::ClickNo);
//     form.Close();                       // opens "Confirm"
//     QCOMPARE(answer.Count(), 1);
//     QCOMPARE(answer.Seen().caption, "Confirm");
//
// Several actions answer that many boxes in turn. Each box is found by a
// short timer that runs inside the box's own modal loop. A box that comes
// when no action is left is recorded too (Count() grows past the actions)
// and closed with its close button, so that an unexpected box fails the
// test instead of hanging it. Keep one answerer alive at a time.

#include <QObject>
#include <QTimer>

#include <initializer_list>
#include <string>
#include <vector>

class QMessageBox;

class BoxAnswerer : public QObject {
public:
    enum Action {
        PressEnter,   // Enter on the box's focused button
        PressEscape,  // Esc
        ClickYes,     // a mouse click on the button of that caption
        ClickNo,
        ClickOk,
        CloseButton,  // the box's own close button in the title bar
    };
    enum class Icon { None, Information, Warning, Question, Critical };

    // What a box showed; texts are Windows-1252 bytes like the program's own.
    struct Box {
        std::string caption;
        std::string text;
        std::vector<std::string> buttons;  // in the order they were added
        std::string defaultButton;
        Icon icon = Icon::None;
    };

    explicit BoxAnswerer(Action action);
    explicit BoxAnswerer(std::initializer_list<Action> actions);
    ~BoxAnswerer() override;

    int Count() const { return int(seen_.size()); }
    // The index-th box answered so far (the first one by default).
    const Box& Seen(int index = 0) const;
    // True when every action has been used on a box.
    bool Done() const { return seen_.size() >= actions_.size(); }

private:
    void poll();
    void answer(QMessageBox& box, Action action);

    std::vector<Action> actions_;
    std::vector<Box> seen_;
    QTimer timer_;
};
