#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Last: the X headers define macros (None, Bool) that clash with names in the headers above.
#include <X11/Xlib.h>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string>

namespace
{
// The connection stays open for the whole run: a virtual server that loses its last client resets
// itself, and the framework's own connection, made a moment later, would then fail.
bool canOpenDisplay()
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == '\0')
        return false;
    static Display* const display = XOpenDisplay (name);
    return display != nullptr;
}

// Suites named "*OnScreen" open windows; without a display the framework would crash in them.
// They are filtered out, and a run that asked for one says that it skipped it (CTest reads the
// line as a skip) and why.
void leaveOutOnScreenSuites()
{
    auto filter = std::string (::testing::GTEST_FLAG (filter));
    const auto dash = filter.find ('-');
    const auto positive = filter.substr (0, dash);
    const auto asksForOnScreen =
        positive.find ("OnScreen") != std::string::npos || positive.find ('*') != std::string::npos || positive.empty();

    filter += (dash == std::string::npos ? "-" : ":") + std::string ("*OnScreen.*:*OnScreen/*");
    ::testing::GTEST_FLAG (filter) = filter;

    if (asksForOnScreen)
        std::cout << "[  SKIPPED ] the *OnScreen suites: no X display can be opened (DISPLAY is unset or unreachable). "
                     "Run the tests under a virtual display, for example: xvfb-run -a ctest\n";
}

// Hosts may run in the user's locale, and printf and strtod follow its decimal separator. The
// tests run in one whose separator is a comma (./scripts/setup generates it), so that no text of
// ours leans on the C locale by accident.
void useCommaDecimalLocale()
{
    if (std::setlocale (LC_ALL, "de_DE.UTF-8") == nullptr)
        std::cout << "Note: the de_DE.UTF-8 locale is missing (./scripts/setup generates it); the tests run in the "
                     "C locale, and those that need a decimal comma are skipped.\n";
}
} // namespace

// Timers, change broadcasters and asynchronous calls need a message manager; the test thread is
// the message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (! ::testing::GTEST_FLAG (list_tests))
        useCommaDecimalLocale();
    // Listing (CTest's discovery, at build time) needs no display and must list every test.
    if (! ::testing::GTEST_FLAG (list_tests) && ! canOpenDisplay())
        leaveOutOnScreenSuites();

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    const auto result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
