#pragma once
// A picture that takes clicks and never the focus. Screen readers see a
// picture with an accessible name as a push button that clicks it.

#include "art/ArtPicture.h"
#include "platform/Control.h"

class Picture : public Control {
public:
    Picture(Form& owner, std::string name, Control* parent = nullptr);
    ~Picture() override;
    // One of the art's pictures, at 2x on high-density screens.
    void SetImage(ArtPicture picture);
    NotifyEvent OnClick;
};
