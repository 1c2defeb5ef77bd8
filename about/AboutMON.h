#pragma once
// The About box: a borderless credits window shown modally over the editor.
// Its title, version, portrait, maker line and notice stand still; the six
// credit labels rise through the Credits viewport, one pixel a tick.

#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/Panel.h"
#include "platform/Picture.h"
#include "platform/Timer.h"

#include <array>
#include <vector>

class TAboutBox : public Form {
public:
    // Creates the box hidden; its Click timer runs while the box is shown.
    TAboutBox();
    ~TAboutBox() override;

    // Controls, bottom of the stacking order first.
    Picture Right;
    Picture Left;
    Picture Angel;
    Label VARN;
    Label Version;
    Label MakerLabel;
    Label Copywrite;
    Picture OK;
    Picture Top;
    Picture Bottom;
    Panel Credits;
    Label cr1;
    Label cr2;
    Label cr4;
    Label cr5;
    Label cr7;
    Label cr8;
    Edit OKtab;
    Timer Click;

    // Puts the credits back below the viewport and starts the timer.
    void FormShow();
    // Stops the timer.
    void FormHide();
    // Moves every credit up one pixel; starts them again once the last one
    // has gone past the top.
    void ClickTimer();
    // Ends the modal show with result 1.
    void OKClick();
    // Enter closes the box; every character is discarded.
    void OKtabKeyPress(char& Key);

private:
    void StartCredits();
    // The six credit labels in the order they move.
    std::array<Label*, 6> CreditLabels();
};

// The one About box, created by the program's start-up once the editor
// window's first frame is on the screen; null until then.
extern TAboutBox* AboutBox;
