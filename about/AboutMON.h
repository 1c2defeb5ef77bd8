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

class TAboutBox : public Form {
public:
    // Creates the box hidden; its Click timer starts at once and runs until
    // the box is destroyed, shown or not.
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

    // Puts the credits back below the viewport.
    void FormShow();
    // Moves every credit up one pixel; starts them again once the last one
    // has gone past the top.
    void ClickTimer();
    // Ends the modal show with result 1.
    void OKClick();
    // Enter closes the box; every character is discarded.
    void OKtabKeyPress(char& Key);

private:
    void layOut();
    void startCredits();
    // The six credit labels in the order they move.
    std::array<Label*, 6> credits();
};

// The one About box, created by the program's start-up after the editor
// window; null until then.
extern TAboutBox* AboutBox;
