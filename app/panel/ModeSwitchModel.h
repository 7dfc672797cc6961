#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The fix/translate switch of the panel's header, shown by both layouts. It only shows
// the mode the application holds and asks for another; the owner switches the mode
// (carrying the typed text across) and tells it back through setTranslateMode().
class ModeSwitchModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel's owner")

    // One entry per segment, fix then translate: title, selected, enabled.
    Q_PROPERTY(QVariantList segments READ segments NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip CONSTANT)
    Q_PROPERTY(QString accessibleName READ accessibleName CONSTANT)

public:
    explicit ModeSwitchModel(QObject *parent = nullptr);

    bool translateMode() const { return m_translate; }
    void setTranslateMode(bool translate);
    QVariantList segments() const;
    static QString tooltip() { return QStringLiteral("Fix or Translate (Tab)"); }
    static QString accessibleName() { return QStringLiteral("Mode"); }

    // A segment was clicked (0 fix, 1 translate); clicking the selected one asks for
    // the mode it already has, which the owner ignores.
    Q_INVOKABLE void pick(int index);

Q_SIGNALS:
    void changed();
    void fixRequested();
    void translateRequested();

private:
    bool m_translate = false;
};
