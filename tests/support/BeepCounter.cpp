/*
 * Keeps a beep handler that captures this installed exactly while the counter lives.
 */
#include "tests/support/BeepCounter.h"

#include "platform/Dialogs.h"

BeepCounter::BeepCounter()
{
    SetBeepHandler([this] { ++count_; });
}

BeepCounter::~BeepCounter()
{
    SetBeepHandler(nullptr);
}
