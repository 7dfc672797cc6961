#pragma once

#include <QAnimationDriver>

#include <chrono>

// Drives Qt's animations by hand: while one is alive, animations move only when the test
// steps it, by exactly the time it says, however slow the machine is.
// Qt keeps the first driver installed: one made while a render loop's own drives the
// animations (Qt Quick's threaded GL loop installs one) steps nothing. The test programs
// draw with the software renderer, whose loop installs none (tests/support/TestMain.cpp).
class SteppedAnimations final : public QAnimationDriver
{
public:
    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }

    qint64 elapsed() const override { return m_elapsed; }
    void step(std::chrono::milliseconds by)
    {
        m_elapsed += by.count();
        advance();
    }

protected:
    // Animation time counts from the driver's start, as Qt's own driver does.
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};
