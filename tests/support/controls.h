#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace vs::test {

// A window's control found by its design name (its Qt object name). A missing
// one throws, which fails the test that asked for it.
template <class T>
T& Child(const QObject& parent, const char* name)
{
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        throw std::runtime_error(std::string("no control named ") + name);
    return *child;
}

}  // namespace vs::test
