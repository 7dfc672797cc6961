/*
 * Checks the labels shown for grammar rule keys. A known key has a Turkish and an English label,
 * and the Turkish one appears only when explanations are native and the current language is
 * Turkish. An unknown key gets a label built from its own text, the same in both modes. The labels
 * depend on the shared current language, which is why it is reset between runs.
 */
#include "core/text/NativeLanguage.h"
#include "core/text/RuleCatalog.h"
#include "tests/support/TestRegistry.h"

class RuleCatalogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and every data row, even a failed one. Without
    // it, the es set in knownKeys() would remain, and the next row's native label would come out
    // English.
    void cleanup() { NativeLanguage::setCurrent(NativeLanguage::tr); }

    void knownKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("turkish");
        QTest::addColumn<QString>("english");
        QTest::newRow("article.missing") << "article.missing" << "a / an / the eksik" << "Missing a / an / the";
        QTest::newRow("preposition has one ellipsis character")
            << "preposition" << u"Edat (in / on / at\u2026)"_qs << "Preposition";
        QTest::newRow("present perfect is the English term")
            << "tense.present-perfect" << "Present perfect" << "Present perfect";
        QTest::newRow("dotless i") << "question.inversion" << u"Soru cümlesi sırası"_qs << "Question word order";
        QTest::newRow("lower-case english label") << "question.do-support" << "Soruda do / does / did"
                                                  << "do / does / did in questions";
        QTest::newRow("other") << "other" << u"Diğer"_qs << "Other";
        // The service writes keys in snake case.
        QTest::newRow("snake case, dot") << "verb_form" << u"Fiil şekli"_qs << "Verb form";
        // The first underscore stands for the dot and the others for hyphens, giving
        // verb.third-person-s. In the next row the underscore stands for a hyphen, as in
        // word-choice, so both readings have to be tried.
        QTest::newRow("snake case, dot and hyphens") << "verb_third_person_s" << "he / she / it ile fiile -s"
                                                     << "-s with he / she / it";
        QTest::newRow("snake case, hyphen") << "word_choice" << u"Kelime seçimi"_qs << "Word choice";
    }
    void knownKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, turkish);
        QFETCH(QString, english);
        QCOMPARE(RuleCatalog::label(key, ExplainLanguage::native), turkish);
        QCOMPARE(RuleCatalog::label(key, ExplainLanguage::en), english);
        // The catalog has no Spanish labels, so native explanations fall back to the English one.
        NativeLanguage::setCurrent(NativeLanguage::es);
        QCOMPARE(RuleCatalog::label(key, ExplainLanguage::native), english);
        QCOMPARE(RuleCatalog::label(key, ExplainLanguage::en), english);
    }

    void unknownKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        // A dot becomes a spaced middle dot, a hyphen becomes a space, and each word gets a
        // capital.
        QTest::newRow("dot and hyphen") << "grammar.subject-verb" << u"Grammar \u00B7 Subject Verb"_qs;
        QTest::newRow("hyphen") << "run-on" << "Run On";
        // Keys match by exact case. The built label equals the English one for "other", but the
        // native check shows the miss, as a known key would give Diğer.
        QTest::newRow("case differs from a known key") << "Other" << "Other";
        QTest::newRow("lower-cases the rest") << "ARTICLE.MISSING" << u"Article \u00B7 Missing"_qs;
        QTest::newRow("not trimmed") << " other" << " Other";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("turkish letters, default mapping") << u"ışık.iyi"_qs << u"Işık \u00B7 Iyi"_qs;
        QTest::newRow("tab separates words") << "a\tb" << "A\tB";
        QTest::newRow("snake case") << "grammar_subject_verb" << "Grammar Subject Verb";
        // The capital F shows that the label was built from the key; the known label is "Verb
        // form".
        QTest::newRow("snake case of a known key in capitals") << "VERB_FORM" << "Verb Form";
    }
    void unknownKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QCOMPARE(RuleCatalog::label(key, ExplainLanguage::native), label);
        QCOMPARE(RuleCatalog::label(key, ExplainLanguage::en), label);
    }

    void allKeysAreSorted()
    {
        const QStringList keys = RuleCatalog::allKeys();
        QCOMPARE(keys.size(), 25);
        QCOMPARE(keys.first(), "article.extra");
        QCOMPARE(keys.last(), "word-order");
        QCOMPARE(keys,
                 (QStringList{"article.extra", "article.missing", "article.wrong", "chunk", "other", "plural",
                              "preposition", "pronoun", "punctuation", "question.do-support", "question.inversion",
                              "spelling", "tense.future", "tense.past-simple", "tense.present-continuous",
                              "tense.present-perfect", "verb.be-age", "verb.be-extra", "verb.be-missing", "verb.form",
                              "verb.third-person-s", "verb.to-infinitive", "vocab.missing-word", "word-choice",
                              "word-order"}));
        // No key may come back unchanged as its own label.
        for (const QString &key : keys)
            QVERIFY(RuleCatalog::label(key, ExplainLanguage::en) != key);
    }
};

FEXLO_TEST(RuleCatalogTest)
#include "RuleCatalogTest.moc"
