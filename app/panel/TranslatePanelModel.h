#pragma once

#include "app/panel/BottomBarModel.h"
#include "app/panel/ModeSwitchModel.h"
#include "app/panel/TranslateResultModel.h"
#include "app/panel/TranslateKeyRouter.h"
#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

class Clipboard;
class Clock;
class Preferences;
class TranslateSession;

// The translate layout of the floating panel over the one TranslateSession: the field
// with its text, the explanation while nothing is asked, the bottom bar of each phase,
// the short "Copied" mark, and the keys of the layout. It owns no request: it shows the
// session and calls it, copies the translation, and hands mode changes and closing to
// the panel's owner. Main thread only.
class TranslatePanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel's owner")

    // The panel shows this layout (the application's mode is translate).
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(ModeSwitchModel *modes READ modes CONSTANT)
    Q_PROPERTY(TranslateResultModel *result READ result CONSTANT)
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString fieldAccessibleName READ fieldAccessibleName CONSTANT)
    // "idle", "loading", "done" or "failed".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    // 0 while idle (the panel is as tall as its content), else the fixed height.
    Q_PROPERTY(int fixedHeight READ fixedHeight NOTIFY changed)
    // The text at the bar's leading end; empty when a chip stands there.
    Q_PROPERTY(QString barNote READ barNote NOTIFY changed)
    // The chips: at the leading end only in done (Copy), else empty; at the trailing end
    // always one. Each with id, title, keys, prominent, accent, symbol, opacity.
    Q_PROPERTY(QVariantMap leadingChip READ leadingChip NOTIFY changed)
    Q_PROPERTY(QVariantMap trailingChip READ trailingChip NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)

public:
    struct Services
    {
        Clipboard *clipboard = nullptr;
        Clock *clock = nullptr;
        std::function<void()> closePanel;
        // Switch the panel's mode, carrying the typed text across.
        std::function<void()> toFix;
        std::function<void()> toTranslate;
    };

    static constexpr int loadingHeight = 560;
    static constexpr std::chrono::milliseconds copiedFor{1200};

    TranslatePanelModel(TranslateSession &session, Preferences &prefs, Services services, QObject *parent = nullptr);
    ~TranslatePanelModel() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    ModeSwitchModel *modes() const { return m_modes; }
    TranslateResultModel *result() const { return m_result; }
    QString fieldText() const;
    static QString placeholder() { return QStringLiteral("Text to translate and explain"); }
    static QString fieldAccessibleName() { return QStringLiteral("Text to translate"); }
    QString phase() const;
    QString explanation() const;
    int fixedHeight() const { return phase() == QLatin1String("idle") ? 0 : loadingHeight; }
    QString barNote() const { return barNoteFor(phase()); }
    QList<BarButton> buttons() const { return buttonsFor(phase(), m_copied, canTranslate()); }
    QVariantMap leadingChip() const;
    QVariantMap trailingChip() const;
    bool copied() const { return m_copied; }
    bool fieldFocused() const { return m_fieldFocused; }

    // The rules.
    static QString explanationFor(const QString &nativeName);
    static QString barNoteFor(const QString &phase);
    static QList<BarButton> buttonsFor(const QString &phase, bool copied, bool canTranslate);

    // Input from the view.
    // The field's text changed: it goes to the session, and unless a request runs the
    // shown answer gives way to the explanation.
    Q_INVOKABLE void editText(const QString &text);
    Q_INVOKABLE void setFieldFocused(bool focused) { m_fieldFocused = focused; }
    // A chip: "translate", "cancel", "copy" or "copyAndClose".
    Q_INVOKABLE void press(const QString &id);

    // A key press in the panel window while this layout shows; false when the key is
    // not the panel's.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void perform(TranslateKeyCommand command);
    // Puts the translation on the clipboard and marks "Copied"; nothing without an answer.
    bool copyResult();

Q_SIGNALS:
    void changed();
    void activeChanged();

private:
    bool canTranslate() const;
    void refresh();
    void setCopied(bool copied);
    // Return in the field.
    void submit();
    static QCoro::Task<void> clearCopied(QPointer<TranslatePanelModel> model, Clock *clock, CancellationToken token);

    TranslateSession &m_session;
    Preferences &m_prefs;
    Services m_services;
    ModeSwitchModel *m_modes;
    TranslateResultModel *m_result;
    bool m_active = false;
    bool m_copied = false;
    bool m_fieldFocused = false;
    CancellationSource m_lifetime;
};
