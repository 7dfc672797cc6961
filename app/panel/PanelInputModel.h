#pragma once

#include "app/panel/PanelRunState.h"
#include "app/panel/StreamTail.h"
#include "app/panel/TextPiecesModel.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The upper half of the fix-mode panel: the input editor of the header row (its text,
// placeholder and state), the detected-mode badge, and the content of the input,
// reading, streaming and failed phases. It keeps the one piece of view state of that
// half, the inline note; every change of the run comes in through setState(), and what
// the user does goes out as requests that the panel's owner carries out on the session.
class PanelInputModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel's owner")

    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    // The header shows five lines at most: a long text is handed to it cut (see headerChars),
    // so that it never lays out more than it can show. Edits of the cut text apply to the
    // whole; select-all first asks for the whole (showWholeText).
    Q_PROPERTY(QString editorText READ editorText NOTIFY changed)
    Q_PROPERTY(bool editorCut READ editorCut NOTIFY changed)
    Q_PROPERTY(bool editorEnabled READ editorEnabled NOTIFY changed)
    Q_PROPERTY(QString editorAccessibleName READ editorAccessibleName CONSTANT)
    // Empty when no badge shows.
    Q_PROPERTY(QString modeBadge READ modeBadge NOTIFY changed)
    Q_PROPERTY(QString inlineNote READ inlineNote NOTIFY inlineNoteChanged)
    // Empty when AI services are on or the phase is not input.
    Q_PROPERTY(QString aiBanner READ aiBanner NOTIFY changed)
    Q_PROPERTY(QString hintPrimary READ hintPrimary NOTIFY changed)
    Q_PROPERTY(QString hintSecondary READ hintSecondary NOTIFY changed)
    // While this session does not let the program read selections and paste: a note and
    // a button that checks again (the row polls while it shows).
    Q_PROPERTY(bool trustMissing READ trustMissing NOTIFY changed)
    Q_PROPERTY(QString trustNote READ trustNote CONSTANT)
    Q_PROPERTY(QString trustButton READ trustButton CONSTANT)
    // The loader's wording while reading or streaming; empty in the other phases.
    Q_PROPERTY(QString loaderLabel READ loaderLabel NOTIFY changed)
    // The streamed text as the view shows it (StreamTail: the whole answer so far, or its
    // last characters once it is long); the skeleton shows instead while it has no
    // characters. The view lays it out in the pieces of streamPieces (role "piece"), of
    // which only the last grows.
    Q_PROPERTY(QString streamedText READ streamedText NOTIFY streamedTextChanged)
    Q_PROPERTY(QAbstractListModel *streamPieces READ streamPieces CONSTANT)
    Q_PROPERTY(bool showSkeleton READ showSkeleton NOTIFY streamedTextChanged)
    Q_PROPERTY(QString streamCursor READ streamCursor CONSTANT)
    // The placeholder lines drawn as grey bars before anything has streamed.
    Q_PROPERTY(QStringList skeletonLines READ skeletonLines CONSTANT)
    Q_PROPERTY(QString skeletonName READ skeletonName CONSTANT)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(QString retryTitle READ retryTitle CONSTANT)
    // The fix/translate switch: translate mode is not in this build, so its segment is off.
    Q_PROPERTY(QVariantList modeSegments READ modeSegments CONSTANT)
    Q_PROPERTY(QString modeSwitchName READ modeSwitchName CONSTANT)

public:
    explicit PanelInputModel(QObject *parent = nullptr);

    void setState(const PanelRunState &state);
    // The answer as it now streams, alone: the owner hands it over at most once a frame.
    void setStreamed(const QString &streamed);
    // The user has not agreed to AI services: the offline helper answers.
    void setAiServicesOff(bool off);
    // Whether the desktop lets the program read other applications' selections.
    void setTrusted(bool trusted);
    bool trustMissing() const { return !m_trusted; }
    static QString trustNote()
    {
        return QStringLiteral("To fix selected text in any app, this needs an X11 session with the XTest extension.");
    }
    static QString trustButton() { return QStringLiteral("Check Again"); }
    // The trust row's button, and its polling while it shows.
    Q_INVOKABLE void checkTrust() { Q_EMIT trustCheckRequested(); }
    const PanelRunState &state() const { return m_state; }

    QString placeholder() const;
    QString editorText() const;
    bool editorCut() const { return shownLength() < wholeEditorText().size(); }
    // More than five lines of the header take at most this many UTF-16 units (a line of
    // the narrowest glyphs holds fewer than 200), so the cut is never among the lines shown.
    static constexpr qsizetype headerChars = 2'000;
    bool editorEnabled() const { return m_state.phase != PanelPhase::streaming; }
    static QString editorAccessibleName() { return QStringLiteral("Your message"); }
    QString modeBadge() const;
    QString inlineNote() const { return m_inlineNote.value_or(QString()); }
    QString aiBanner() const;
    QString hintPrimary() const;
    QString hintSecondary() const;
    QString loaderLabel() const;
    QString streamedText() const { return m_stream.shown(); }
    bool showSkeleton() const { return m_stream.shown().isEmpty(); }
    QAbstractListModel *streamPieces() { return &m_streamPieces; }
    static QString streamCursor() { return QStringLiteral(" \u258D"); }
    static QStringList skeletonLines()
    {
        return {QStringLiteral("Suggestion placeholder text that is long"), QStringLiteral("Short line")};
    }
    static QString skeletonName() { return QStringLiteral("Loading"); }
    QString failure() const { return m_state.phase == PanelPhase::failed ? m_state.failure : QString(); }
    static QString retryTitle() { return QStringLiteral("Try Again"); }
    static QVariantList modeSegments();
    static QString modeSwitchName() { return QStringLiteral("Mode"); }

    // The rules, for a run and the native language's English name.
    static QString placeholderFor(const PanelRunState &state, const QString &englishName);
    static QString modeBadgeFor(const PanelRunState &state, const QString &englishName);
    static QString loaderLabelFor(const PanelRunState &state);
    static QString emptySubmitNote() { return QStringLiteral("Type a message first, then press ↩."); }
    // The editor is retrying: the phase is done and the rewrite from memory is on.
    static bool isRetrying(const PanelRunState &state)
    {
        return state.phase == PanelPhase::done && state.retrying;
    }

    // Input from the view.
    // The editor's text changed; a value equal to the current one does nothing.
    Q_INVOKABLE void editText(const QString &text);
    // Return in the editor.
    Q_INVOKABLE void submit();
    // The header takes the whole text from now on, until the next run or another text.
    Q_INVOKABLE void showWholeText();
    // Start a fix of the typed text, or ask for text ("Go").
    Q_INVOKABLE void submitText();
    // "Try Again" of the failed phase.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void changed();
    void trustCheckRequested();
    void inlineNoteChanged();
    void streamedTextChanged();
    // The user edited the message; the owner stores it in the session and, when the
    // phase is done or failed, returns the session to input.
    void inputEdited(const QString &text);
    // The user edited the rewrite from memory; the owner stores it and clears its grade.
    void retryTextEdited(const QString &text);
    // Start a fix of the input (from reading, the owner first returns to input).
    void fixRequested();
    // Grade the rewrite from memory.
    void retryCheckRequested();
    // Run the fix again after a failure.
    void retryRequested();

private:
    void setInlineNote(std::optional<QString> note);
    // Tells the view how the shown streamed text changed, for the answer as it now stands.
    void followStream(const QString &streamed);
    QString wholeEditorText() const;
    // How much of wholeEditorText() the header shows.
    qsizetype shownLength() const;
    bool m_trusted = true;
    bool m_showWhole = false;
    // The whole text after the user's last edit of a cut header, and how much of it the
    // header holds: the cut moves with the edit, so the editor is not given its text anew.
    QString m_editedWhole;
    qsizetype m_editedShown = -1;

    PanelRunState m_state;
    bool m_aiServicesOff = false;
    std::optional<QString> m_inlineNote;
    StreamTail m_stream;
    TextPiecesModel m_streamPieces;
};
