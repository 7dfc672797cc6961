/*
 * Runs a drill over stored mistakes and chunks: it shows an item, checks the typed answer, takes a
 * grade and moves on. start() plans a queue of ids, and currentItem() looks the current id up in
 * the loaded lists each time, so texts and state follow the store. checkAnswer() reveals the
 * answer and sets the verdict; gradeAnswer() then reschedules the card, saves, records the first
 * result and advances the queue. Most getters are computed on read, so each change of state has to
 * end with the changed signal.
 */
#include "app/windows/DrillViewModel.h"

#include "app/services/Preferences.h"
#include "app/store/ModelContext.h"
#include "app/store/StoreQueries.h"
#include "app/ui/MarkedSpans.h"
#include "app/ui/RelativeTime.h"
#include "app/ui/Theme.h"
#include "app/windows/DayChangeWatcher.h"
#include "core/learning/DrillScheduler.h"
#include "core/system/Clock.h"
#include "core/text/Unicode.h"

#include <QVariantMap>

namespace {

QString gradeTitle(Grade grade)
{
    switch (grade) {
    case Grade::again:
        return QStringLiteral("Again");
    case Grade::good:
        return QStringLiteral("Good");
    case Grade::easy:
        return QStringLiteral("Easy");
    }
    // Reached only by a value outside the enum; the switch has no default case.
    return {};
}

} // namespace

DrillViewModel::DrillViewModel(ModelContext &context, Preferences &prefs, Clock &clock, Routes routes,
                               std::optional<Preset> preset, Calendar calendar, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_prefs(prefs)
    , m_clock(clock)
    , m_routes(std::move(routes))
    , m_preset(std::move(preset))
    , m_calendar(std::move(calendar))
{
    // A save, including the one in gradeAnswer(), reloads the lists but leaves the queue alone, so
    // the drill under way keeps its place.
    connect(&m_context, &ModelContext::didSave, this, [this] {
        reload();
        Q_EMIT changed();
    });
    connect(&m_prefs, &Preferences::explainInChanged, this, &DrillViewModel::changed);
    // The highlight's underline is in the appearance's yellow.
    connect(Theme::instance(), &Theme::darkChanged, this, &DrillViewModel::changed);
    // Owned by this object as its QObject parent.
    m_dayWatcher = new DayChangeWatcher(m_clock, m_calendar, this);
    connect(m_dayWatcher, &DayChangeWatcher::dayChanged, this, &DrillViewModel::dayChanged);
    start();
}

DrillViewModel::~DrillViewModel() = default;

void DrillViewModel::reload()
{
    m_mistakes = allMistakes(m_context);
    m_chunks = allChunks(m_context);
}

// Empty when there is no queue or the queue has no current id; callers must test the result before
// using it.
std::optional<StoredDrillItem> DrillViewModel::currentItem() const
{
    if (!m_queue)
        return std::nullopt;
    const std::optional<QString> id = m_queue->current();
    if (!id)
        return std::nullopt;
    return StoredDrillItem::find(*id, m_mistakes, m_chunks);
}

// Begins a new drill: typed answer, reveal state and results are dropped. An empty plan leaves no
// queue at all, which state() reports as "nothingDue" rather than "finished".
void DrillViewModel::start()
{
    reload();
    const QStringList plan = drillPlan(m_mistakes, m_chunks, m_practiceAhead, m_clock.now(), m_calendar);
    m_queue = plan.isEmpty() ? std::nullopt : std::optional<DrillQueue>(DrillQueue(plan));
    m_answer.clear();
    m_revealed = false;
    m_results.clear();
    // Applied at every start, not only the first. Without a preset answer the expected one is
    // filled in. It comes after the resets above, which would otherwise wipe it.
    if (m_preset) {
        if (const std::optional<StoredDrillItem> item = currentItem()) {
            m_answer = m_preset->answer.value_or(item->expectedAnswer());
            if (m_preset->reveal)
                checkAnswer(*item, false);
        }
    }
    Q_EMIT answerChanged();
    Q_EMIT changed();
}

void DrillViewModel::dayChanged()
{
    // A new day brings new due items; a drill under way keeps its items.
    if (state() != QLatin1String("item"))
        start();
    else
        Q_EMIT changed();
}

// The order matters: an item to show comes first, then a queue worked to its end; all else counts
// as nothing due.
QString DrillViewModel::state() const
{
    if (currentItem())
        return QStringLiteral("item");
    if (m_queue && m_queue->isFinished())
        return QStringLiteral("finished");
    return QStringLiteral("nothingDue");
}

QString DrillViewModel::caption() const
{
    const std::optional<StoredDrillItem> item = currentItem();
    return item ? drillCaption(m_prefs.explainIn(), *item, m_clock.now()) : QString();
}

QString DrillViewModel::progress() const
{
    if (!m_queue)
        return {};
    // Counts different items, not showings. With two of five graded it reads "3 of 5"; once all
    // five are graded, a repeated item would give 6, so the number is held at "5 of 5".
    const qsizetype total = m_queue->uniqueCount();
    return QStringLiteral("%1 of %2").arg(std::min<qsizetype>(m_results.size() + 1, total)).arg(total);
}

QString DrillViewModel::instruction() const
{
    const std::optional<StoredDrillItem> item = currentItem();
    return item ? item->instruction() : QString();
}

QString DrillViewModel::prompt() const
{
    const std::optional<StoredDrillItem> item = currentItem();
    return item ? item->prompt() : QString();
}

void DrillViewModel::setAnswer(const QString &answer)
{
    // Once the answer is revealed the text is frozen, because verdict() still reads it. An equal
    // text emits nothing, which also stops a two-way binding from looping.
    if (m_revealed || m_answer == answer)
        return;
    m_answer = answer;
    Q_EMIT answerChanged();
}

bool DrillViewModel::canCheck() const
{
    // A field with only white space counts as empty here, but check() does not ask this: Return
    // may check an empty field.
    return !m_revealed && !Unicode::trimmedWhitespace(m_answer).isEmpty();
}

QString DrillViewModel::verdict() const
{
    if (m_correct)
        return QStringLiteral("Correct");
    // The answer is empty after showAnswer(), which clears it, or when an empty field was checked;
    // neither is called a wrong try.
    return m_answer.isEmpty() ? QStringLiteral("Here it is") : QStringLiteral("Not quite");
}

QString DrillViewModel::expectedAnswerText() const
{
    const std::optional<StoredDrillItem> item = currentItem();
    if (!item)
        return {};
    return expectedAnswerRichText(item->expectedAnswer(), item->highlight(), Theme::instance()->yellow());
}

QString DrillViewModel::expectedAnswerRichText(const QString &expected, const QString &highlight,
                                               const QColor &underline)
{
    const qsizetype at = highlight.isEmpty() ? -1 : expected.indexOf(highlight, 0, Qt::CaseInsensitive);
    if (at < 0)
        return expected.toHtmlEscaped();
    return expected.left(at).toHtmlEscaped() + QStringLiteral("<span style=\"font-weight:600; %1\">")
                                                   .arg(MarkedSpans::underline(underline))
        + expected.mid(at, highlight.size()).toHtmlEscaped() + QStringLiteral("</span>")
        + expected.mid(at + highlight.size()).toHtmlEscaped();
}

QString DrillViewModel::explanation() const
{
    const std::optional<StoredDrillItem> item = currentItem();
    return item ? drillExplanation(m_prefs.explainIn(), *item) : QString();
}

// Describes one button per grade in the order of Grades::all(), the order grade() and handleKey()
// index too, so the digits shown match the keys. A correct answer makes Good the default, a wrong
// one Again.
QVariantList DrillViewModel::gradeButtons(const ReviewCard &card, bool correct)
{
    const QMap<Grade, qint64> preview = DrillScheduler::preview(card);
    const Grade defaultGrade = correct ? Grade::good : Grade::again;
    QVariantList buttons;
    int digit = 0;
    for (const Grade grade : Grades::all()) {
        ++digit;
        // A grade missing from the preview is labelled with an interval of 1.
        const QString interval = DrillScheduler::intervalLabel(preview.value(grade, 1));
        const bool isDefault = grade == defaultGrade;
        QVariantMap button;
        button[QStringLiteral("title")] = isDefault ? gradeTitle(grade) + QStringLiteral(" · ") + interval : gradeTitle(grade);
        // The default button answers to Return, not to its digit: its help names no key.
        button[QStringLiteral("key")] = isDefault ? QStringLiteral("↩") : QString::number(digit);
        button[QStringLiteral("help")] = isDefault ? QStringLiteral("Next review ") + interval
                                                   : QStringLiteral("Next review ") + interval + QStringLiteral(" · key ")
                + QString::number(digit);
        button[QStringLiteral("isDefault")] = isDefault;
        buttons.append(button);
    }
    return buttons;
}

QVariantList DrillViewModel::gradeButtons() const
{
    const std::optional<StoredDrillItem> item = currentItem();
    // No grades before the reveal: m_correct belongs to the current item only once it has been
    // checked.
    if (!item || !m_revealed)
        return {};
    return gradeButtons(item->card(), m_correct);
}

QString DrillViewModel::summary() const
{
    // Iterates over the values, one per graded item: results of true, false and true read "2 of
    // 3".
    const qsizetype right = std::count(m_results.cbegin(), m_results.cend(), true);
    return QStringLiteral("%1 of %2 right on the first try. Missed ones come back tomorrow.")
        .arg(right)
        .arg(m_results.size());
}

QString DrillViewModel::emptyTitle() const
{
    return canPracticeAnyway() ? QStringLiteral("Nothing due today") : QStringLiteral("No drill yet");
}

QString DrillViewModel::emptyText() const
{
    if (!canPracticeAnyway())
        return QStringLiteral("Fix a few messages first. Each mistake becomes a drill sentence the next day.");
    // Finds the earliest due time over both lists. Invalid times are skipped; if no valid one is
    // found, the text says "soon".
    std::optional<QDateTime> next;
    for (const auto &mistake : m_mistakes) {
        if (mistake->due.isValid() && (!next || mistake->due < *next))
            next = mistake->due;
    }
    for (const auto &chunk : m_chunks) {
        if (chunk->due.isValid() && (!next || chunk->due < *next))
            next = chunk->due;
    }
    const QString when = next ? RelativeTime::named(*next, m_clock.now()) : QStringLiteral("soon");
    return QStringLiteral("Next sentence ") + when + QStringLiteral(".");
}

QString DrillViewModel::emptySymbol() const
{
    return canPracticeAnyway() ? QStringLiteral("calendar.badge.checkmark") : QStringLiteral("text.badge.plus");
}

bool DrillViewModel::canPracticeAnyway() const
{
    // Anything stored is enough, due or not. This choice also decides the title, text and symbol
    // of the empty state.
    return !m_mistakes.isEmpty() || !m_chunks.isEmpty();
}

void DrillViewModel::check()
{
    if (const std::optional<StoredDrillItem> item = currentItem(); item && !m_revealed)
        checkAnswer(*item, false);
}

void DrillViewModel::showAnswer()
{
    if (const std::optional<StoredDrillItem> item = currentItem(); item && !m_revealed)
        checkAnswer(*item, true);
}

// Shared by check(), showAnswer() and the preset. Giving up checks an empty string instead of the
// typed text and clears the field, so the typed text is neither judged nor sent.
void DrillViewModel::checkAnswer(const StoredDrillItem &item, bool giveUp)
{
    const QString used = giveUp ? QString() : m_answer;
    m_correct = checkDrillAnswer(used, item);
    if (giveUp) {
        m_answer.clear();
        Q_EMIT answerChanged();
    }
    m_revealed = true;
    // Only a typed answer to a mistake is sent: chunks, empty answers and a missing route are
    // passed over. The copy in `used` is what goes out.
    if (!item.isChunk() && !used.isEmpty() && m_routes.sendAnswer)
        m_routes.sendAnswer(item.mistake()->remoteID, used);
    Q_EMIT answerChanged();
    Q_EMIT changed();
}

// `index` is a position in Grades::all(), starting at 0, so the button with digit 1 is index 0.
// Calls before the reveal are ignored.
void DrillViewModel::grade(int index)
{
    if (!m_revealed || index < 0 || index >= Grades::all().size())
        return;
    gradeAnswer(Grades::all().at(index));
}

// Does not test m_revealed itself; callers must do so, as grade() and handleKey() do.
void DrillViewModel::gradeAnswer(Grade grade)
{
    const std::optional<StoredDrillItem> item = currentItem();
    if (!item)
        return;
    const QString id = item->id();
    item->setCard(DrillScheduler::review(item->card(), grade, m_clock.now(), m_calendar));
    // A failed save is dropped: the drill goes on and the change stays pending.
    m_context.save();
    // Only the first grading of an item counts: one missed at first and right when it returns
    // stays false. This has to run before m_correct is reset below.
    if (!m_results.contains(id))
        m_results.insert(id, m_correct);
    // currentItem() gave an item, so the queue exists, and the reload on saving does not replace
    // it. Again is passed on as true, every other grade as false.
    m_queue->advance(grade == Grade::again);
    m_answer.clear();
    m_revealed = false;
    m_correct = false;
    Q_EMIT answerChanged();
    Q_EMIT changed();
}

void DrillViewModel::practiceMore()
{
    // Stays set, so later starts, such as one after a day change, plan ahead too.
    m_practiceAhead = true;
    start();
}

void DrillViewModel::close()
{
    if (m_routes.close)
        m_routes.close();
}

// Returns true when the key was used. What a key does depends on the stage: Escape closes at any
// stage; Return closes when no item is shown, checks before the reveal and gives the default grade
// after it.
bool DrillViewModel::handleKey(int key, int modifiers)
{
    // Shift and the keypad modifier are not tested here, so the keypad's Enter and digits work as
    // well; Escape refuses Shift by itself.
    const bool plain = (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Escape && plain && (modifiers & Qt::ShiftModifier) == 0) {
        close();
        return true;
    }
    const QString current = state();
    if (current != QLatin1String("item")) {
        if (isReturn && plain) {
            close();
            return true;
        }
        return false;
    }
    if (!m_revealed) {
        // Return checks even an empty field: the answer is then shown.
        if (isReturn && plain) {
            check();
            return true;
        }
        return false;
    }
    if (isReturn && plain) {
        gradeAnswer(defaultGrade());
        return true;
    }
    // Digits count only after the reveal, so that before it they can be typed into the answer.
    if (!plain || key < Qt::Key_1 || key > Qt::Key_3)
        return false;
    // Qt's digit key codes are consecutive, so Key_1 to Key_3 become the positions 0 to 2.
    const Grade grade = Grades::all().at(key - Qt::Key_1);
    if (grade == defaultGrade())
        return true; // the default grade answers to Return only
    gradeAnswer(grade);
    return true;
}
