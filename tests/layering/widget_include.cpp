// Compiled as if it were a source of the library it is built against: it
// must not compile, because the layer keeps Qt's widget headers to itself.

#include <QWidget>

QWidget* LayeringProbe()
{
    return nullptr;
}
