#pragma once

#include "EcmascriptEngine.h"

#include <juce_events/juce_events.h>
#include <map>
#include <memory>

namespace blueprint
{

// setTimeout, clearTimeout, setInterval and clearInterval for the script, run by timers on the
// message thread. A callback may clear its own or any other timer; an error in a callback goes
// to the engine's error handler and the other timers go on.
//
// Message thread only.
class ScriptTimers
{
public:
    // Installs the four functions on the engine's global object. The engine must outlive this.
    explicit ScriptTimers (EcmascriptEngine& engine);
    ~ScriptTimers();

    int getNumPending() const;
    void clearAll();

private:
    struct Registry;
    std::shared_ptr<Registry> registry;

    JUCE_DECLARE_NON_COPYABLE (ScriptTimers)
};

} // namespace blueprint
