/*
 * Holds the state of one feedback card and derives its texts, chips and send permission from the
 * verdict and the note. Setters emit changed only on a real change, which makes the view read the
 * derived values again. choose() leads to setVerdict(), and submit() passes verdict and note first
 * to the signal's listeners, then to the panel if there is one.
 */
#include "app/panel/FeedbackCardModel.h"

#include "core/text/NativeLanguage.h"

#include <QVariantMap>

namespace {
// The note trimmed of spaces and tabs only, as the card counts it.
bool blankNote(const QString &note)
{
    // An empty note never enters the loop and so counts as blank.
    for (QChar c : note) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}
} // namespace

FeedbackCardModel::FeedbackCardModel(QObject *parent)
    : QObject(parent)
{
}

void FeedbackCardModel::setPanel(PanelViewModel *panel)
{
    if (m_panel == panel)
        return;
    m_panel = panel;
    Q_EMIT panelChanged();
    // A verdict chosen before the panel arrives is kept; the preset only fills an empty choice.
    if (m_panel && !m_verdict)
        setVerdict(m_panel->state().feedbackPreset);
}

void FeedbackCardModel::setVerdict(std::optional<FeedbackVerdict> verdict)
{
    if (m_verdict == verdict)
        return;
    m_verdict = verdict;
    Q_EMIT changed();
}

void FeedbackCardModel::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    Q_EMIT changed();
}

QVariantList FeedbackCardModel::chips() const
{
    QVariantList list;
    const QList<FeedbackVerdict> &choices = FeedbackVerdict::userChoices();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const FeedbackVerdict verdict = choices[i];
        list.append(QVariantMap{{QStringLiteral("number"), int(i + 1)},
                                {QStringLiteral("title"), verdict.title()},
                                {QStringLiteral("symbol"), verdict.symbol()},
                                {QStringLiteral("keys"), QStringList{QStringLiteral("Ctrl"), QString::number(i + 1)}},
                                {QStringLiteral("selected"), m_verdict && *m_verdict == verdict}});
    }
    return list;
}

QString FeedbackCardModel::placeholder() const
{
    if (wrongMeaning())
        return QStringLiteral("I meant: … (") + NativeLanguage::current().englishName() + QStringLiteral(" or English)");
    return QStringLiteral("Note (optional) — what should it say?");
}

QString FeedbackCardModel::hint() const
{
    if (!m_verdict)
        return QStringLiteral("Pick one");
    if (wrongMeaning())
        return QStringLiteral("Fixes it again with your meaning");
    return QStringLiteral("Goes into the test set");
}

QString FeedbackCardModel::sendTitle() const
{
    return wrongMeaning() ? QStringLiteral("Fix Again") : QStringLiteral("Send");
}

bool FeedbackCardModel::canSend() const
{
    if (!m_verdict)
        return false;
    // Only a wrong meaning needs a note, because the note is what the text is corrected toward.
    // With any other verdict an empty note may be sent.
    return !wrongMeaning() || !blankNote(m_note);
}

void FeedbackCardModel::choose(int number)
{
    const QList<FeedbackVerdict> &choices = FeedbackVerdict::userChoices();
    // Numbers count from 1 as on the chips, so 2 picks choices[1]. A number outside the list
    // leaves the verdict as it was.
    if (number >= 1 && number <= choices.size())
        setVerdict(choices[number - 1]);
}

void FeedbackCardModel::submit()
{
    if (m_sent || !canSend())
        return;
    // Set before the signal goes out, so a listener that calls submit() again during the emit is
    // turned away. Nothing in this class clears it. canSend() above also guarantees that m_verdict
    // holds a value for the dereferences below.
    m_sent = true;
    Q_EMIT sendRequested(*m_verdict, m_note);
    if (m_panel)
        m_panel->sendFeedback(int(FeedbackVerdict::Value(*m_verdict)), m_note);
}

void FeedbackCardModel::cancel()
{
    if (m_panel)
        m_panel->closeFeedback();
}
