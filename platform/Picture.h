#pragma once
// A picture that takes clicks and never the focus. Screen readers see a
// picture with an accessible name as a push button that clicks it.

#include "platform/Control.h"

class Picture : public Control {
public:
    Picture(Form& owner, std::string name, Control* parent = nullptr);
    ~Picture() override;
    // A Qt resource path such as ":/art/background.pixels" (see
    // PictureFile.h) or an image file; a PNG @2x variant beside it
    // ("background@2x.png") is used on high-density screens.
    void SetImage(const std::string& resourcePath);
    NotifyEvent OnClick;
};
