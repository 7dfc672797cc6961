#pragma once

#include <QObject>

#include <functional>

// Test classes register themselves with FEXLO_TEST(Class) at the end of their .cpp file;
// one executable per code folder runs them. CMake reads the same macro to register
// each class with CTest on its own (`-class Name` runs one).
namespace TestRegistry {

using Factory = std::function<QObject *()>;

int add(const char *name, Factory factory);
// Runs every registered class (or the one named by "-class Name"); returns the number
// of failed classes.
int runAll(int argc, char **argv);

} // namespace TestRegistry

#define FEXLO_TEST(Class) \
    static const int fexloRegistered_##Class = TestRegistry::add(#Class, [] { return new Class; });

// Same, for classes that need a real X server: CTest runs them under Xvfb with openbox.
#define FEXLO_TEST_X11(Class) FEXLO_TEST(Class)
