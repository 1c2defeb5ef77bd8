#pragma once
// A picture that takes clicks and never the focus. Screen readers see a
// picture with an accessible name as a push button that clicks it.

#include "platform/Control.h"
#include "platform/core/RawPixels.h"

class Picture : public Control {
public:
    Picture(Form& owner, std::string name, Control* parent = nullptr);
    ~Picture() override;
    // A picture of the program's, at 2x on high-density screens (the
    // bytes stay the caller's, for as long as the program runs).
    void SetImage(const PixelPicture& picture);
    NotifyEvent OnClick;
};
