#include "platform/desktop/DisplayChoice.h"

#include <string_view>

namespace {

// The value of the toolkit's option ("-platform xcb", also with two dashes,
// as the toolkit takes it), the last one given; nothing when not given.
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments, std::string_view name)
{
    std::optional<std::string> value;
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (argument.starts_with("--"))
            argument.remove_prefix(1);
        if (argument.size() == name.size() + 1 && argument[0] == '-' && argument.substr(1) == name)
            value = arguments[++i];
    }
    return value;
}

bool NonEmpty(const std::optional<std::string>& value)
{
    return value && !value->empty();
}

// One display to try: where it is and how the user knows it.
struct Candidate {
    WindowSystem system;
    std::string platform;  // the toolkit's name for it
    std::string address;
    std::string shown;     // "DISPLAY=:0"; empty when the variable is not set
    std::string unset;     // what is said when it is not set
};

Candidate X11Candidate(const DisplayEnvironment& environment, const std::vector<std::string>& arguments)
{
    if (const auto display = OptionValue(arguments, "display"))
        return {WindowSystem::X11, "xcb", *display, "-display " + *display, {}};
    if (NonEmpty(environment.display))
        return {WindowSystem::X11, "xcb", *environment.display, "DISPLAY=" + *environment.display, {}};
    return {WindowSystem::X11, "xcb", {}, {}, "DISPLAY is not set"};
}

// The socket the Wayland client library connects to: WAYLAND_DISPLAY, a
// name in XDG_RUNTIME_DIR or a path of its own; "wayland-0" when unset.
Candidate WaylandCandidate(const DisplayEnvironment& environment)
{
    Candidate candidate{WindowSystem::Wayland, "wayland", {}, {}, {}};
    if (environment.waylandSocket) {
        candidate.shown = "WAYLAND_SOCKET";
        return candidate;
    }
    const std::string name = NonEmpty(environment.waylandDisplay) ? *environment.waylandDisplay : "wayland-0";
    if (NonEmpty(environment.waylandDisplay))
        candidate.shown = "WAYLAND_DISPLAY=" + name;
    else
        candidate.unset = "WAYLAND_DISPLAY is not set";
    if (name.starts_with('/'))
        candidate.address = name;
    else if (NonEmpty(environment.runtimeDir))
        candidate.address = *environment.runtimeDir + "/" + name;
    else
        candidate.unset = candidate.shown.empty() ? "WAYLAND_DISPLAY and XDG_RUNTIME_DIR are not set"
                                                  : candidate.shown + " is set, but XDG_RUNTIME_DIR is not";
    return candidate;
}

// The platforms the user named, in the toolkit's form "name:options;name".
std::vector<std::string> NamedPlatforms(const std::string& choice)
{
    std::vector<std::string> names;
    std::string_view rest = choice;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view item = rest.substr(0, end);
        item = item.substr(0, item.find(':'));
        if (!item.empty())
            names.emplace_back(item);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return names;
}

std::string Joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : std::string(separator)) + part;
    return text;
}

} // namespace

DisplayChoice ChooseDisplay(const DisplayEnvironment& environment, const std::vector<std::string>& arguments,
                            const DisplayProbe& probe)
{
    std::optional<std::string> chosen = OptionValue(arguments, "platform");
    if (!chosen && NonEmpty(environment.qpaPlatform))
        chosen = environment.qpaPlatform;

    std::vector<Candidate> candidates;
    if (chosen) {
        for (const std::string& name : NamedPlatforms(*chosen)) {
            if (name == "xcb")
                candidates.push_back(X11Candidate(environment, arguments));
            else if (name.starts_with("wayland"))
                candidates.push_back(WaylandCandidate(environment));
            else
                return {};  // another platform of the toolkit's, which it opens itself
        }
        if (candidates.empty())
            return {};
    } else {
        const Candidate x11 = X11Candidate(environment, arguments);
        if (!x11.shown.empty())
            candidates.push_back(x11);
        if (environment.waylandSocket || NonEmpty(environment.waylandDisplay))
            candidates.push_back(WaylandCandidate(environment));
        if (candidates.empty())
            return {{}, "DISPLAY and WAYLAND_DISPLAY are not set"};
    }

    std::vector<std::string> reasons;
    for (const Candidate& candidate : candidates) {
        if (candidate.address.empty() && !candidate.unset.empty()) {
            reasons.push_back(candidate.unset);
            continue;
        }
        const std::string failure = probe(candidate.system, candidate.address);
        if (failure.empty())
            return {chosen ? std::string() : candidate.platform, {}};
        const std::string name =
            candidate.shown.empty() ? candidate.address + " (" + candidate.unset + ")" : candidate.shown;
        reasons.push_back(name + " " + failure);
    }
    return {{}, Joined(reasons, "; ")};
}
