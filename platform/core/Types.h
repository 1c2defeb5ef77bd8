#pragma once
// Plain types shared by the window layer and the code written against it.

#include <cstdint>
#include <functional>
#include <string>

// A 24-bit colour written 0x00BBGGRR: blue in the high byte, red in the low.
using TColour = std::uint32_t;

constexpr TColour RGBColour(int red, int green, int blue)
{
    return TColour(red & 0xFF) | TColour(green & 0xFF) << 8 | TColour(blue & 0xFF) << 16;
}
constexpr int RedOf(TColour c) { return int(c & 0xFF); }
constexpr int GreenOf(TColour c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(TColour c) { return int((c >> 16) & 0xFF); }

constexpr TColour ClBlack = 0x00000000;
constexpr TColour ClNavy = 0x00800000;
constexpr TColour ClGreen = 0x00008000;
constexpr TColour ClRed = 0x000000FF;
constexpr TColour ClBlue = 0x00FF0000;

struct FontSpec {
    std::string family;      // the face the layout names, e.g. "MS Sans Serif"
    int pixelHeight = 11;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool fixedPitch = false;
};

struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Bounds&) const = default;
};

// Characters arrive one byte at a time, Windows-1252, by reference; a handler
// discards one by setting it to 0.
constexpr char KeyBackspace = 8;
constexpr char KeyEnter = 13;
constexpr char KeyEscape = 27;

using NotifyEvent = std::function<void()>;
using KeyPressEvent = std::function<void(char& key)>;
using CloseQueryEvent = std::function<void(bool& canClose)>;

// A window's handler as the event of one of its controls, bound by its type:
// Quit.OnClick = Handler(this, &TMonedit::QuitClick).
template <class Window, class... Args>
auto Handler(Window* window, void (Window::*handler)(Args...))
{
    return [window, handler](Args... args) { (window->*handler)(args...); };
}

enum class Cursor { Arrow, Help };
enum class Alignment { Left, Centre };
