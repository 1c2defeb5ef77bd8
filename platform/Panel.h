#pragma once
// A plain rectangle that clips the controls placed in it.

#include "platform/Control.h"

class Panel : public Control {
public:
    Panel(Form& owner, std::string name, Control* parent = nullptr);
    ~Panel() override;
};
