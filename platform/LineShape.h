#pragma once
// A one-pixel line that can be shown and hidden.

#include "platform/Control.h"

class LineShape : public Control {
public:
    LineShape(Form& owner, std::string name, Control* parent = nullptr);
    ~LineShape() override;
    void SetPenColour(TColour colour);
};
