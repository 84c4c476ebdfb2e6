/*
 * Checks how a ProgID is turned into an object that can be called, and how values pass in and out
 * of it. Creation asks a registered factory first and then the plugins, and ends in error 429 when
 * nothing answers. Scripted fakes stand in for real objects and record what they were asked, while
 * the D-Bus cases call the address and conversion functions directly, without sending a message.
 * Factories and the plugin path are shared by the whole process, so the tests that set them also
 * take them back.
 */
#include "platform/automation/automation.h"
#include "platform/automation/dbus_object.h"
#include "platform/automation/testing.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using automation::Collection;
using automation::Value;
using automation::Values;
using automation::testing::FakeObject;
using automation::testing::FakeRegistration;

// The test plugin serves this ProgID, and some tests register a factory under the same name; the
// answer to "Where" tells which of the two was reached.
const QString kEcho = QStringLiteral("PlTest.clsEcho");

// Passes when the action raises a vb::RuntimeError with exactly this source, number and
// description. An exception of another type is not caught here and fails the test through the
// framework.
void expectError(const std::function<void()>& action, const QString& source, long number, const QString& description)
{
    try {
        action();
        ADD_FAILURE() << "no error raised";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.source(), source);
        EXPECT_EQ(e.number(), number);
        EXPECT_EQ(e.description(), description);
    }
}

class CreateObjectTest : public ::testing::Test {
protected:
    void SetUp() override { automation::setPluginPath({QStringLiteral(TEST_PLUGIN_DIR)}); }
    // A factory left behind would answer for kEcho in later tests. Removing it is harmless for
    // tests that registered none or have already removed theirs.
    void TearDown() override
    {
        automation::unregisterFactory(kEcho);
        automation::setPluginPath({});
    }
};

TEST_F(CreateObjectTest, ARegisteredFactoryComesBeforeAPlugin)
{
    auto fake = std::make_shared<FakeObject>();
    fake->setResult("Where", vb::Variant("factory"));
    automation::registerFactory("pltest.CLSECHO", [fake] { return fake; });  // ProgIDs ignore case
    EXPECT_EQ(automation::CreateObject(kEcho)->call("Where").toText(), "factory");

    // Once the factory is gone, the same ProgID reaches the plugin, so the choice is made anew at
    // each creation and not remembered.
    automation::unregisterFactory(kEcho);
    EXPECT_EQ(automation::CreateObject(kEcho)->call("Where").toText(), "plugin");
}

TEST_F(CreateObjectTest, AFactoryGivingNoObjectDoesNotAnswer)
{
    // A factory that returns a null pointer counts as no answer, and the search goes on to the
    // plugin instead of handing the null to the caller.
    automation::registerFactory(kEcho, [] { return automation::ObjectPtr(); });
    EXPECT_EQ(automation::CreateObject(kEcho)->call("Where").toText(), "plugin");
}

TEST_F(CreateObjectTest, PluginsAreFoundOnThePluginPathAndLiveAsLongAsTheirObjects)
{
    QTemporaryDir empty;
    // The directory without plugins comes first, so the search has to go on past it to find the
    // object.
    automation::setPluginPath({empty.path(), QStringLiteral(TEST_PLUGIN_DIR)});
    EXPECT_EQ(automation::pluginPath(), QStringList({empty.path(), QStringLiteral(TEST_PLUGIN_DIR)}));

    auto first = automation::CreateObject(kEcho);
    auto second = automation::CreateObject("PLTEST.CLSECHO");
    EXPECT_NE(first, second);
    // Letting go of one object must not unload the plugin library while the other is alive, or the
    // next call would run code that is no longer there.
    first.reset();
    EXPECT_EQ(second->call("Echo", {vb::Variant("still here")}).toText(), "still here");
    // The second object was created as "PLTEST.CLSECHO", but the error names the ProgID in the
    // spelling of kEcho.
    expectError([&] { second->call("Missing"); }, kEcho, 438,
                "Application-defined or object-defined error");
}

TEST_F(CreateObjectTest, NothingAnsweringRaises429WithTheProgIdAsSource)
{
    const char* progIds[] = {
        "PlTest.clsOther",               // the plugin serves only clsEcho
        "Nowhere.clsMain",               // no plugin, no factory, no service
        "Excel.Application.16",          // no D-Bus name either
    };
    for (const char* progId : progIds) {
        SCOPED_TRACE(progId);
        expectError([&] { automation::CreateObject(QString::fromLatin1(progId)); }, QString::fromLatin1(progId), 429,
                    "ActiveX component can't create object");
    }
    // With no plugin path even the ProgID that worked in the other tests fails, which shows that
    // it was the path that made it answer.
    automation::setPluginPath({});
    expectError([] { automation::CreateObject(kEcho); }, kEcho, 429, "ActiveX component can't create object");
}

// ---- the fake

TEST(FakeObject, RecordsEveryCallAndAnswersFromItsScript)
{
    // The name given here is what the fake reports as the source of its own errors. Registering it
    // under a ProgID is a separate step.
    auto fake = std::make_shared<FakeObject>("vuruvod.clsMorv");
    FakeRegistration registration("vuruvod.clsMorv", fake);
    fake->setResult("Identify", vb::Variant("&290Pellorin"));
    // A fixed result suits members that return the same value each time; a handler works its
    // answer out from the arguments, here 2 + 3 = 5.
    fake->setHandler("Add", [](const Values& args) { return Value(args[0].variant().toLong() + args[1].variant().toLong()); });

    auto object = automation::CreateObject("vuruvod.clsMorv");
    EXPECT_EQ(object->call("identify").toText(), "&290Pellorin");  // members ignore case
    EXPECT_EQ(object->call("Add", {int32_t(2), int32_t(3)}).toLong(), 5);
    // A member with neither result nor handler is still recorded and answers Empty, so a test
    // needs to script just the members whose answers matter.
    EXPECT_TRUE(object->call("writeLog", {"line one"}).isEmpty());
    // A collection can't be passed through call(), whose arguments are plain variants, so this one
    // goes through invoke().
    EXPECT_EQ(object->invoke("R_PATH", {Collection{"a", "b"}}), Value());

    // Looking up a member ignores case, but the record keeps the caller's spelling and order: the
    // script says "Identify", the list "identify".
    EXPECT_EQ(fake->members(), QStringList({"identify", "Add", "writeLog", "R_PATH"}));
    ASSERT_EQ(fake->callsTo("WRITELOG").size(), 1);
    EXPECT_EQ(fake->callsTo("WRITELOG")[0].args, Values({"line one"}));
    EXPECT_EQ(fake->calls()[3].args, Values({Collection{"a", "b"}}));
    fake->clearCalls();
    EXPECT_TRUE(fake->calls().isEmpty());
}

TEST(FakeObject, FailsOnDemandAfterRecordingTheCall)
{
    FakeObject fake("vuruvod.clsMorv");
    // Without an error of its own, a failure becomes number 440 with the name of the fake as its
    // source.
    fake.failOn("writeLog");
    expectError([&] { fake.call("WriteLog", {"x"}); }, "vuruvod.clsMorv", 440, "Automation error");
    // The call is recorded before the error is raised, so a test can still see that the failing
    // member was reached.
    EXPECT_EQ(fake.members(), QStringList({"WriteLog"}));

    // An error handed over is raised as it stands, so its source is "Tobrisk" and not the name of
    // the fake.
    fake.failOn("eView", vb::RuntimeError("Tobrisk", 91, "Object variable not set"));
    expectError([&] { fake.call("eView"); }, "Tobrisk", 91, "Object variable not set");

    fake.clearFailure("writeLog");
    EXPECT_NO_THROW(fake.call("writeLog", {"x"}));
}

TEST(FakeObject, ACollectionResultIsATypeMismatchThroughCall)
{
    FakeObject fake;
    fake.setResult("Author", Collection{"Velmara Systems", "MSVS", "6.2"});
    EXPECT_EQ(fake.invoke("Author").items(), Collection({"Velmara Systems", "MSVS", "6.2"}));
    // The same result that invoke() returned is refused by call(), because a Variant can't hold a
    // collection. The source is "Pellorin", not the object's name.
    expectError([&] { fake.call("Author"); }, "Pellorin", 13, "Type mismatch");
}

TEST(FakeRegistration, EndsWithItsScope)
{
    {
        // The inner block ends the life of the registration, and the check after it finds that the
        // ProgID no longer answers.
        FakeRegistration registration("Scoped.clsFake", std::make_shared<FakeObject>());
        EXPECT_NO_THROW(automation::CreateObject("Scoped.clsFake"));
    }
    EXPECT_THROW(automation::CreateObject("Scoped.clsFake"), vb::RuntimeError);
}

// ---- objects that know only call()

class PlainObject : public automation::Object {
public:
    // The text shows what arrived, as the member name and the number of arguments: "Ping" with two
    // arguments gives "Ping/2".
    vb::Variant call(const QString& member, const automation::Args& args) override
    {
        return QStringLiteral("%1/%2").arg(member).arg(args.size());
    }
};

TEST(Object, InvokeGoesToCallUnlessACollectionIsInvolved)
{
    PlainObject plain;
    // The class defines just call(), so the inherited invoke() has to pass the arguments on and
    // wrap the result in a Value.
    EXPECT_EQ(plain.invoke("Ping", {"a", int16_t(1)}), Value("Ping/2"));
    expectError([&] { plain.invoke("R_PATH", {Collection{"a"}}); }, "Pellorin", 13, "Type mismatch");
}

TEST(Value, HoldsAVariantOrACollection)
{
    const Value text("x");
    const Value items(Collection{"x"});
    EXPECT_FALSE(text.isCollection());
    EXPECT_TRUE(items.isCollection());
    EXPECT_EQ(text.variant().toText(), "x");
    EXPECT_EQ(items.items(), Collection({"x"}));
    // A single text and a collection with that text as its one item are different values, and each
    // accessor throws on the other kind instead of converting.
    EXPECT_NE(text, items);
    EXPECT_THROW(text.items(), vb::RuntimeError);
    EXPECT_THROW(items.variant(), vb::RuntimeError);
    EXPECT_TRUE(Value().variant().isEmpty());
}

// ---- D-Bus names and marshalling

struct AddressCase {
    const char* progId;
    const char* path;       // nullptr: no D-Bus service for it
    const char* interface;
};

// The whole ProgID is the service name, the part after the dot becomes the path, and the interface
// puts an underscore before the class: "PELLORIN.clsMain" gives "/clsMain" and
// "PELLORIN._clsMain". A ProgID without exactly two parts gets no address, nor does one with a
// leading digit or a hyphen, which D-Bus interface names don't allow.
TEST(DBusAddress, ComesFromTheProgId)
{
    const AddressCase cases[] = {
        {"PELLORIN.clsMain", "/clsMain", "PELLORIN._clsMain"},
        {"Tobrisk.clsMain", "/clsMain", "Tobrisk._clsMain"},
        {"Wistral.clsMain", "/clsMain", "Wistral._clsMain"},
        {"vuruvod.clsMorv", "/clsMorv", "vuruvod._clsMorv"},
        {"Excel.Application.16", nullptr, nullptr},
        {"NoClass", nullptr, nullptr},
        {"9Lives.clsMain", nullptr, nullptr},
        {"My-Addin.clsMain", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId);
        const auto address = automation::detail::dbusAddressOf(QString::fromLatin1(c.progId));
        // The assertion ties the address to the table: a null path must mean no address. After it,
        // skipping the empty ones is enough before the address is read.
        ASSERT_EQ(address.has_value(), c.path != nullptr);
        if (!address)
            continue;
        EXPECT_EQ(address->service, QString::fromLatin1(c.progId));
        EXPECT_EQ(address->path, QString::fromLatin1(c.path));
        EXPECT_EQ(address->interface, QString::fromLatin1(c.interface));
    }
}

struct ToDBusCase {
    const char* label;
    Value value;
    // The type is compared apart from the value, because QVariant treats numbers of different
    // types as equal: a short 5 equals an int 5, yet they travel as different D-Bus types.
    QMetaType type;
    QVariant expected;
};

TEST(DBusMarshalling, ArgumentsBecomeTheirDBusTypes)
{
    // Noon makes the fraction visible. A date travels as days since 30 December 1899, so 7 March
    // 2026 is 46088 and the half day adds 0.5.
    const QDateTime date(QDate(2026, 3, 7), QTime(12, 0));
    // D-Bus has no empty value, so Empty goes out as an empty string. The items of a collection
    // keep their own types within the list.
    const ToDBusCase cases[] = {
        {"String", vb::Variant("text"), QMetaType::fromType<QString>(), QString("text")},
        {"Integer", vb::Variant(int16_t(-5)), QMetaType::fromType<short>(), QVariant::fromValue<short>(-5)},
        {"Byte", vb::Variant(uint8_t(200)), QMetaType::fromType<uchar>(), QVariant::fromValue<uchar>(200)},
        {"Long", vb::Variant(int32_t(70000)), QMetaType::fromType<int>(), 70000},
        {"Double", vb::Variant(2.5), QMetaType::fromType<double>(), 2.5},
        {"Date", vb::Variant(date), QMetaType::fromType<double>(), 46088.5},
        {"Boolean", vb::Variant(true), QMetaType::fromType<bool>(), true},
        {"Empty", Value(), QMetaType::fromType<QString>(), QString()},
        {"Collection", Collection{"a", int16_t(1)}, QMetaType::fromType<QVariantList>(),
         QVariantList{QString("a"), QVariant::fromValue<short>(1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QVariant v = automation::detail::toDBus(c.value, "Some.clsThing");
        EXPECT_EQ(v.metaType(), c.type);
        EXPECT_EQ(v, c.expected);
    }
    // Null raises an error instead of becoming a string as Empty does, and the name passed along
    // becomes its source.
    expectError([] { automation::detail::toDBus(vb::Variant::null(), "Some.clsThing"); }, "Some.clsThing", 94,
                "Invalid use of Null");
    // Each item goes through the same rule, so a Null inside a collection stops the whole
    // conversion.
    expectError([] { automation::detail::toDBus(Collection{vb::Variant::null()}, "Some.clsThing"); }, "Some.clsThing",
                94, "Invalid use of Null");
}

struct FromDBusCase {
    const char* label;
    QVariant reply;
    Value expected;
    vb::VarType type;  // of the value, or of the collection's first item
};

TEST(DBusMarshalling, RepliesBecomeValues)
{
    // A wide or unsigned number becomes a Long if it fits in 32 signed bits and a Double if not: 7
    // stays a Long, while 3000000000 is above 2147483647 and turns into 3e9. A ushort of 65535 is
    // too large for an Integer and so becomes a Long. 2 to the power of 63 is exact as a Double,
    // so it can be compared directly.
    const FromDBusCase cases[] = {
        {"s", QString("text"), vb::Variant("text"), vb::VarType::String},
        {"n", QVariant::fromValue<short>(-5), vb::Variant(int16_t(-5)), vb::VarType::Integer},
        {"y", QVariant::fromValue<uchar>(7), vb::Variant(uint8_t(7)), vb::VarType::Byte},
        {"i", 70000, vb::Variant(int32_t(70000)), vb::VarType::Long},
        {"q", QVariant::fromValue<ushort>(65535), vb::Variant(int32_t(65535)), vb::VarType::Long},
        {"u small", QVariant::fromValue<uint>(7), vb::Variant(int32_t(7)), vb::VarType::Long},
        {"u large", QVariant::fromValue<uint>(3000000000u), vb::Variant(3e9), vb::VarType::Double},
        {"x", QVariant::fromValue<qlonglong>(-1), vb::Variant(int32_t(-1)), vb::VarType::Long},
        {"t", QVariant::fromValue<qulonglong>(1ull << 63), vb::Variant(9223372036854775808.0), vb::VarType::Double},
        {"d", 2.5, vb::Variant(2.5), vb::VarType::Double},
        {"b", false, vb::Variant(false), vb::VarType::Boolean},
        {"v", QVariant::fromValue(QDBusVariant(QString("inside"))), vb::Variant("inside"), vb::VarType::String},
        {"none", QVariant(), Value(), vb::VarType::Empty},
        {"as", QStringList{"a", "b"}, Collection{"a", "b"}, vb::VarType::String},
        {"ay", QByteArray("\x01\xff", 2), Collection{uint8_t(1), uint8_t(255)}, vb::VarType::Byte},
        {"av", QVariantList{QVariant::fromValue<short>(3), QString("b")}, Collection{int16_t(3), "b"},
         vb::VarType::Integer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Value v = automation::detail::fromDBus(c.reply, "Some.clsThing");
        EXPECT_EQ(v, c.expected);
        // Taking the first item needs a collection that isn't empty, which holds for every
        // collection in the table; a new row has to keep to that.
        const vb::Variant& first = v.isCollection() ? v.items().first() : v.variant();
        EXPECT_EQ(first.type(), c.type);
    }
    // A list inside a list and a map have no counterpart among the values, so both are refused as
    // a type mismatch.
    for (const QVariant& unfit : {QVariant(QVariantList{QVariantList{1}}), QVariant(QVariantMap{{"k", 1}})}) {
        expectError([&] { automation::detail::fromDBus(unfit, "Some.clsThing"); }, "Some.clsThing", 13,
                    "Type mismatch");
    }
}

}  // namespace
