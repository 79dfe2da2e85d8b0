// The conversions between a page's channel and process messages, as tables.
#include "vennic/messaging/message_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vennic {
namespace {

// Builds one argument in the form the page sends it, a list of exactly two elements.
QVariantList tagged(const char *tag, const QVariant &value)
{
    return {QString::fromLatin1(tag), value};
}

// One message carries every tag, a gap in the middle and two of the special doubles, so a shifted
// position would show up as a wrong type or value further on.
TEST(MessageFromPage, EachTaggedArgumentLandsAtItsOwnPositionWithItsType)
{
    const QVariantList args = {
        tagged("s", QStringLiteral("text")),  // 0
        tagged("i", 5.0),                     // 1: numbers arrive as doubles from JSON
        tagged("b", true),                    // 2
        tagged("d", 2.5),                     // 3
        QVariant(),                           // 4: not sent (function, object, undefined)
        tagged("i", -2147483648.0),           // 5
        tagged("d", QStringLiteral("NaN")),   // 6
        tagged("d", QStringLiteral("-Infinity")),
    };
    RefPtr<ProcessMessage> message = MessageFromPage(QStringLiteral("abc_getVersion"), args);
    EXPECT_EQ(message->GetName(), "abc_getVersion");
    RefPtr<ListValue> list = message->GetArgumentList();
    // The count includes the unset position 4, because later positions are set.
    ASSERT_EQ(list->GetSize(), 8u);
    EXPECT_EQ(list->GetType(0), VTYPE_STRING);
    EXPECT_EQ(list->GetString(0), QStringLiteral("text"));
    EXPECT_EQ(list->GetType(1), VTYPE_INT);
    // Sent as the double 5.0, stored as an integer.
    EXPECT_EQ(list->GetInt(1), 5);
    EXPECT_EQ(list->GetType(2), VTYPE_BOOL);
    EXPECT_TRUE(list->GetBool(2));
    EXPECT_EQ(list->GetType(3), VTYPE_DOUBLE);
    EXPECT_EQ(list->GetDouble(3), 2.5);
    EXPECT_EQ(list->GetType(4), VTYPE_NULL);
    // -2147483648 is the lowest value the range test lets through.
    EXPECT_EQ(list->GetInt(5), std::numeric_limits<int>::min());
    // NaN is not equal to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(list->GetDouble(6)));
    EXPECT_EQ(list->GetDouble(7), -std::numeric_limits<double>::infinity());
}

// Each malformed entry is tried in front of a valid argument and behind one, because the two
// places give different list sizes.
TEST(MessageFromPage, MalformedEntriesLeaveAGapAndTrailingGapsAreAbsent)
{
    // What a page that talks to the channel itself could send.
    const struct {
        // Printed when a check fails, to tell which row of the table it was.
        const char *what;
        QVariant entry;
    } cases[] = {
        {"integer out of range", tagged("i", 2147483648.0)},
        {"integer with a fraction", tagged("i", 1.5)},
        {"string tag on a number", tagged("s", 3.0)},
        {"boolean tag on a string", tagged("b", QStringLiteral("true"))},
        {"double tag on other text", tagged("d", QStringLiteral("12"))},
        {"unknown tag", tagged("x", QStringLiteral("v"))},
        {"no pair", QVariant(QStringLiteral("s"))},
        {"pair too long", QVariantList{QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("b")}},
        {"object", QVariantMap{{QStringLiteral("s"), QStringLiteral("a")}}},
    };
    for (const auto &c : cases) {
        // The boolean at position 1 makes the list two long, so the refused entry shows up as null
        // at position 0.
        RefPtr<ProcessMessage> gap = MessageFromPage(QStringLiteral("n"), {c.entry, tagged("b", false)});
        // A fatal check, so that the type at position 0 is not asked of a list with the wrong
        // size.
        ASSERT_EQ(gap->GetArgumentList()->GetSize(), 2u) << c.what;
        EXPECT_EQ(gap->GetArgumentList()->GetType(0), VTYPE_NULL) << c.what;
        // With nothing set behind it the refused entry leaves no trace, and the size stays 1.
        RefPtr<ProcessMessage> trailing = MessageFromPage(QStringLiteral("n"), {tagged("b", false), c.entry});
        EXPECT_EQ(trailing->GetArgumentList()->GetSize(), 1u) << c.what;
    }
}

// Covers an explicit null at 4 and a position never set at 5; the page cannot tell them apart.
TEST(ValuesForPage, TypedEntriesBecomeValuesInOrderAndGapsBecomeNull)
{
    RefPtr<ProcessMessage> message = ProcessMessage::Create("abc_x");
    RefPtr<ListValue> list = message->GetArgumentList();
    list->SetString(0, QStringLiteral("s"));
    list->SetInt(1, 1);
    list->SetBool(2, true);
    list->SetDouble(3, 2.5);
    list->SetNull(4);
    list->SetInt(6, 7);  // 5 is left as a gap
    const QVariantList values = ValuesForPage(*message);
    // Index 6 is the highest one set, so there are seven values although only six setters were
    // called.
    ASSERT_EQ(values.size(), 7);
    EXPECT_EQ(values[0], QVariant(QStringLiteral("s")));
    // The type is checked as well as the value, since toInt() would also convert a double.
    EXPECT_EQ(values[1].userType(), QMetaType::Int);
    EXPECT_EQ(values[1].toInt(), 1);
    EXPECT_EQ(values[2], QVariant(true));
    EXPECT_EQ(values[3].userType(), QMetaType::Double);
    EXPECT_EQ(values[3].toDouble(), 2.5);
    // An invalid QVariant is how null is represented here.
    EXPECT_FALSE(values[4].isValid());
    EXPECT_FALSE(values[5].isValid());
    EXPECT_EQ(values[6].toInt(), 7);
    // A message without arguments gives an empty list, not a list with one null.
    EXPECT_TRUE(ValuesForPage(*ProcessMessage::Create("empty")).isEmpty());
}

}  // namespace
}  // namespace vennic
