// The registry's rows carry everything the editor and the command-line tool
// show of an effect; these check that each row holds together, and that a name
// the registry does not know is refused rather than passed over.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestUtil.h"
#include "core/commands/EffectCommands.h"
#include "core/fx/Registry.h"

using namespace viramo;

TEST(EffectRegistry, EveryRowHoldsTogether) {
    std::set<std::string> names, actions;
    std::set<int> places;
    for (const EffectDef& e : EffectRegistry()) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(names.insert(e.name).second);
        ASSERT_NE(e.kernel, nullptr);
        ASSERT_NE(e.fused, nullptr);
        for (const EffectParam& p : e.params) {
            SCOPED_TRACE(p.key);
            EXPECT_LE(p.min, p.def);
            EXPECT_LE(p.def, p.max);
            if (p.kind == ParamKind::Switch) {
                EXPECT_TRUE(p.min == 0 && p.max == 1);
            }
            if (p.kind == ParamKind::Choice) EXPECT_EQ(static_cast<int>(p.items.size()), p.max - p.min + 1);
            else EXPECT_TRUE(p.items.empty());
            EXPECT_TRUE(!p.firstAtOpening || p.kind == ParamKind::Choice);
        }
        if (e.dialog.caption) {
            EXPECT_NE(e.dialog.heading, nullptr);
        }
        for (const EffectMenuEntry& m : e.menu) {
            SCOPED_TRACE(m.action);
            EXPECT_TRUE(actions.insert(m.action).second);
            EXPECT_TRUE(places.insert(m.place).second);
            EXPECT_EQ(std::string(m.menu).rfind("Обработка", 0), 0u);
            // An entry that asks has something to ask with: a dialog, or a colour.
            bool colour = false;
            for (const EffectParam& p : e.params) colour = colour || p.kind == ParamKind::Colour;
            if (m.asks) {
                EXPECT_TRUE(e.dialog.caption || colour);
            }
            // Its values are the effect's own, within their ranges.
            EXPECT_NO_THROW(ResolveArgs(e, m.values, 100));
            for (const auto& [key, value] : m.values.values())
                for (const EffectParam& p : e.params)
                    if (key == p.key) {
                        EXPECT_TRUE(value >= p.min && value <= p.max) << key;
                    }
        }
    }
}

TEST(EffectRegistry, TheMenuFollowsThePlaces) {
    const std::vector<EffectMenuItem> menu = EffectMenu();
    ASSERT_FALSE(menu.empty());
    for (size_t i = 1; i < menu.size(); ++i) EXPECT_LT(menu[i - 1].entry->place, menu[i].entry->place);
    for (const EffectMenuItem& item : menu) EXPECT_EQ(FindEffect(item.effect->name), item.effect);
}

TEST(EffectRegistry, AnUnknownNameIsRefused) {
    EXPECT_EQ(FindEffect("nosuch"), nullptr);
    EXPECT_THROW(EffectNamed("nosuch"), UnknownEffect);
    EXPECT_EQ(&EffectNamed("spray"), FindEffect("spray"));
    // The editor's path: nothing reaches the document, no undo record is taken.
    Document d;
    d.setCanvas(test::Pattern(20, 10));
    const Bitmap32 before = d.canvas();
    Random r(1);
    EXPECT_THROW(CommitEffectResult(d, EffectResult(d.target(), d.bitmapSelected(), "nosuch", {}, r)), UnknownEffect);
    EXPECT_TRUE(d.canvas().samePixels(before));
    EXPECT_EQ(d.undo().undoKind, UndoKind::None);
}

// Each kernel takes its parameters as a struct with a field per parameter of
// its row: a row and a struct that disagree are refused at the first call.
TEST(EffectRegistry, EveryKernelTakesItsRowsParametersByName) {
    for (const EffectDef& e : EffectRegistry()) {
        SCOPED_TRACE(e.name);
        Random r(1);
        Bitmap32 picture = test::Pattern(6, 4);
        EXPECT_NO_THROW(RunKernel(e, picture, {}, r));
        EXPECT_NO_THROW(ApplyEffect(test::Pattern(6, 4), true, e, {}, r));
        EXPECT_NO_THROW(MarginsOf(e, {}, 6));
    }
    struct Two {
        int first, second;
    };
    const int values[] = {3, 4, 5};
    const Two two = ParamsFrom<Two>(EffectValues(values, 2));
    EXPECT_EQ(two.first, 3);
    EXPECT_EQ(two.second, 4);
    EXPECT_THROW(ParamsFrom<Two>(EffectValues(values, 3)), std::logic_error);
    EXPECT_THROW(ParamsFrom<Two>(EffectValues(values, 1)), std::logic_error);
}
