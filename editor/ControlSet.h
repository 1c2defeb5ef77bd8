#pragma once
// The controls of a window, created from its layout rows in stacking order
// and owned here for the life of the window.

#include "editor/ControlSpec.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

class Control;
class Form;

class ControlSet {
public:
    ControlSet(Form& owner, std::span<const ControlSpec> layout);
    ~ControlSet();
    ControlSet(const ControlSet&) = delete;
    ControlSet& operator=(const ControlSet&) = delete;

    // The control of that name; a name missing from the layout, or a control
    // of another kind, is a fault of the program and throws.
    Control& Find(std::string_view name) const;
    template <class T>
    T& Get(std::string_view name) const { return dynamic_cast<T&>(Find(name)); }

    // Bottom of the stacking order first.
    const std::vector<Control*>& All() const { return all_; }
    // The controls that have a tab position, in that order.
    std::vector<Control*> TabOrder() const;

private:
    std::span<const ControlSpec> layout_;
    std::vector<std::unique_ptr<Control>> owned_;
    std::vector<Control*> all_;
};
