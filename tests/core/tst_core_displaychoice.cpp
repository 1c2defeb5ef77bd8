// Which window system the program starts on, from its environment and
// arguments, and what it says when no display opens. The choice is made on
// Linux alone, before the toolkit starts.

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "platform/desktop/DisplayChoice.h"

#include "tests/core/Doctest.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A variable of the environment: "-" for one that is not set.
std::optional<std::string> Variable(const std::string& value)
{
    return value == "-" ? std::nullopt : std::optional<std::string>(value);
}

const std::string Run = "/run/user/1000";

struct ChoiceCase {
    std::string name;
    Names variables;  // DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM; "-" unset
    Names arguments;  // after the program's name
    Names opening;    // the displays that open, by address
    std::string platform;
    std::string problem;
    Names probed;  // in the order tried
};

const std::vector<ChoiceCase> ChoiceCases = {
    // A Wayland desktop with XWayland: X11, and Wayland is not even tried.
    {"both offered", {":0", "wayland-0", "-"}, {}, {":0", Run + "/wayland-0"}, "xcb", "", {":0"}},
    {"X display only", {":1", "-", "-"}, {}, {":1"}, "xcb", "", {":1"}},
    {"Wayland only", {"-", "wayland-1", "-"}, {}, {Run + "/wayland-1"}, "wayland", "", {Run + "/wayland-1"}},
    {"Wayland socket by path", {"", "/tmp/w/socket", "-"}, {}, {"/tmp/w/socket"}, "wayland", "", {"/tmp/w/socket"}},
    {"X display fails, Wayland opens", {":99", "wayland-0", "-"}, {}, {Run + "/wayland-0"}, "wayland", "",
     {":99", Run + "/wayland-0"}},
    {"chosen by QT_QPA_PLATFORM", {":0", "wayland-0", "wayland"}, {}, {Run + "/wayland-0"}, "", "",
     {Run + "/wayland-0"}},
    {"chosen by -platform, over QT_QPA_PLATFORM", {":0", "wayland-0", "xcb"}, {"-platform", "wayland-egl"},
     {Run + "/wayland-0"}, "", "", {Run + "/wayland-0"}},
    {"chosen by --platform with options", {":0", "wayland-0", "-"}, {"--platform", "xcb:nograb"}, {":0"}, "", "",
     {":0"}},
    {"-display names the X display", {":0", "-", "-"}, {"-display", ":5"}, {":5"}, "xcb", "", {":5"}},
    {"a platform that needs no display", {"-", "-", "offscreen"}, {}, {}, "", "", {}},
    // No display that opens: one reason, naming what failed.
    {"nothing set", {"-", "-", "-"}, {}, {}, "", "DISPLAY and WAYLAND_DISPLAY are not set", {}},
    {"empty values", {"", "", ""}, {}, {}, "", "DISPLAY and WAYLAND_DISPLAY are not set", {}},
    {"X display fails", {":99", "-", "-"}, {}, {}, "", "DISPLAY=:99 could not be opened", {":99"}},
    {"both fail", {":99", "wayland-9", "-"}, {}, {}, "",
     "DISPLAY=:99 could not be opened; WAYLAND_DISPLAY=wayland-9 could not be opened", {":99", Run + "/wayland-9"}},
    {"-display fails", {":0", "-", "-"}, {"-display", ":7"}, {}, "", "-display :7 could not be opened", {":7"}},
    {"X11 chosen without DISPLAY", {"-", "wayland-0", "xcb"}, {}, {}, "", "DISPLAY is not set", {}},
    {"Wayland chosen without WAYLAND_DISPLAY", {":0", "-", "wayland"}, {}, {}, "",
     Run + "/wayland-0 (WAYLAND_DISPLAY is not set) could not be opened", {Run + "/wayland-0"}},
};

} // namespace

TEST_CASE("the display chosen from the environment and the arguments, and why none opens")
{
    for (const ChoiceCase& row : ChoiceCases) {
        CAPTURE(row.name);
        const DisplayEnvironment environment{Variable(row.variables[0]), Variable(row.variables[1]), false, Run,
                                             Variable(row.variables[2])};
        Names argv{"monedit"};
        argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
        Names tried;
        const DisplayChoice choice = ChooseDisplay(environment, argv, [&](WindowSystem, const std::string& address) {
            tried.push_back(address);
            return std::find(row.opening.begin(), row.opening.end(), address) != row.opening.end()
                       ? std::string()
                       : "could not be opened";
        });
        CHECK(choice.platform == row.platform);
        CHECK(choice.problem == row.problem);
        CHECK(tried == row.probed);
    }
}
