/* Command state and processing: toggles and "optionsdirty", inverse
   labels, enumerated items, receivers, enable answers, pop-ups, command
   attributes and toolbar status. */
#include <gtest/gtest.h>

#include "tests/support/menu_fixture.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// Each test gets a fresh receiver with an empty log bound to "zek", where commands without a
// target are sent. Commands and menus are looked up by name, so the tests keep their commands
// apart by prefix, such as tg_ and pm_.
struct ProcessTest : ::testing::Test {
  Receiver *zek = nullptr;
  void SetUp() override {
    zek_kernel_init();
    jmenu_init();
    zek = receiver_new("zek");
  }
  void TearDown() override {
    // The chooser is global. Resetting it keeps one test's choice from answering a pop-up in the
    // next.
    zek::sysmenu_setpopupchooser(nullptr);
    receiver_free(zek);
  }
  // Builds commands, menus and toolbars from JSON text. The dictionary is freed before returning,
  // so what was built has to live on without it; the tests then find it by name.
  long build(const std::string &json) {
    t_dictionary *d = dictionary_from_json(json);
    long r = jmenu_interface_fromdictionary(d);
    object_free(d);
    return r;
  }
  std::vector<std::string> selectors() const {
    std::vector<std::string> out;
    for (const Sent &s : *zek->sent) out.push_back(s.selector);
    return out;
  }
};

// The menu must exist and hold at least one item, as neither is checked here.
t_jmenuitem *first_item(const char *menu) { return jmenu_lookup(S(menu))->items->at(0); }

// Flags 17 is 16 + 1 and 19 is 16 + 2 + 1, so the two commands differ only in bit one, the value
// 2. Both start checked, so choosing tg_a sends the inverse, 0, followed by "optionsdirty" without
// arguments; tg_b sends its own message alone.
TEST_F(ProcessTest, TogglesSendTheInverseMarkAndOptionsDirtyUnlessBitOne) {
  build(R"({"commands":[{"message":"tg_a","label":"A","flags":17},{"message":"tg_b","label":"B","flags":19}],
    "menus":[{"id":"tg_menu","label":"T","commands":["tg_a","tg_b"]}]})");
  t_jmenu *m = jmenu_lookup(S("tg_menu"));
  EXPECT_EQ(jmenu_process(m->items->at(0)->id, nullptr), 0);
  ASSERT_EQ(zek->sent->size(), 2u);
  EXPECT_EQ(zek->sent->at(0).selector, "tg_a");
  EXPECT_EQ(zek->sent->at(0).args, std::vector<std::string>{"0"});
  EXPECT_EQ(zek->sent->at(1).selector, "optionsdirty");
  EXPECT_TRUE(zek->sent->at(1).args.empty());
  zek->sent->clear();
  EXPECT_EQ(jmenu_process(m->items->at(1)->id, nullptr), 0);
  EXPECT_EQ(selectors(), std::vector<std::string>{"tg_b"});
  /* the check mark is the receiver's to change */
  short mark = 0;
  // Native items count from 1, so 2 is the item at index 1. It is still checked although "0" was
  // sent: processing does not move the mark, jmenu_command_setstate does.
  sysmenu_getcheck(m->native, 2, &mark);
  EXPECT_NE(mark, 0);
  EXPECT_EQ(jmenu_command_setstate(S("tg_b"), 0), 0);
  sysmenu_getcheck(m->native, 2, &mark);
  EXPECT_EQ(mark, 0);
}

TEST_F(ProcessTest, PlainInverseAndEnumeratedMessages) {
  build(R"({"commands":[{"message":"pm_go","label":"Go","invlabel":"Stop","invmsg":"pm_stop"}],
    "menus":[{"id":"pm_menu","label":"P","commands":["pm_go"]}]})");
  t_jmenuitem *go = first_item("pm_menu");
  jmenu_process(go->id, nullptr);
  ASSERT_EQ(zek->sent->size(), 1u);
  EXPECT_EQ(zek->sent->at(0).selector, "pm_go");
  // A plain command carries the id of the chosen item as its argument.
  EXPECT_EQ(zek->sent->at(0).args, std::vector<std::string>{std::to_string(go->id)});
  // Inverting swaps the message as well as the label: the same item and id now send "pm_stop".
  EXPECT_EQ(jmenu_command_invert(S("pm_go"), 1), 0);
  jmenu_process(go->id, nullptr);
  EXPECT_EQ(zek->sent->at(1).selector, "pm_stop");
  EXPECT_EQ(zek->sent->at(1).args, std::vector<std::string>{std::to_string(go->id)});
  /* the next update puts the label back */
  t_jmenu *m = jmenu_lookup(S("pm_menu"));
  object_method(m, S("update"), nullptr);
  EXPECT_EQ(native_texts(m->native)[0], "Go");

  // Nothing here is bound to pm_nobody, so no one can answer "listpm" and the item is added by
  // hand. The choice itself still goes to zek, as the command has no other target.
  t_jcommand *e = jcommand_new(S("pm_enum"), S("E"), nullptr, S("pm_nobody"), S("listpm"), nullptr, nullptr,
                               nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  long id = jmenu_addenum(m, e, "Chosen Name");
  zek->sent->clear();
  EXPECT_EQ(jmenu_process(id, nullptr), 0);
  ASSERT_EQ(zek->sent->size(), 1u);
  EXPECT_EQ(zek->sent->at(0).selector, "pm_enum");
  // For an enumerated item the text comes before the id, which lets one handler tell the entries
  // apart by name.
  EXPECT_EQ(zek->sent->at(0).args, (std::vector<std::string>{"Chosen Name", std::to_string(id)}));
  EXPECT_EQ(jmenu_process(987654, nullptr), -1);
}

TEST_F(ProcessTest, ReceiversWindowOwnerAndNamedTargets) {
  Receiver *window = receiver_new(), *assoc = receiver_new(), *named = receiver_new("menutarget");
  // "owner" resolves to the window's associated object, so with this link rc_w and rc_o reach two
  // different receivers from the same window argument.
  window->assoc = (t_object *)assoc;
  build(R"({"commands":[{"message":"rc_w","label":"W","target":"window"},
      {"message":"rc_o","label":"O","target":"owner"},
      {"message":"rc_n","label":"N","target":"menutarget"},
      {"message":"rc_none","label":"X","target":"rc_unbound"}],
    "menus":[{"id":"rc_menu","label":"R","commands":["rc_w","rc_o","rc_n","rc_none"]}]})");
  t_jmenu *m = jmenu_lookup(S("rc_menu"));
  auto id = [&](int k) { return m->items->at(k)->id; };
  EXPECT_EQ(jmenu_process(id(0), (t_object *)window), 0);
  EXPECT_EQ(jmenu_process(id(1), (t_object *)window), 0);
  EXPECT_EQ(jmenu_process(id(1), nullptr), -1); /* owner without a window */
  EXPECT_EQ(jmenu_process(id(2), nullptr), 0);
  // No object is bound to rc_unbound, so the message has nowhere to go and the call reports
  // failure.
  EXPECT_EQ(jmenu_process(id(3), nullptr), -1);
  // One message each shows that the owner's message did not also go to the window.
  EXPECT_EQ(window->sent->size(), 1u);
  EXPECT_EQ(assoc->sent->size(), 1u);
  EXPECT_EQ(named->sent->size(), 1u);
  // The target window is set only while a command is being processed and must not outlast it, as
  // the window is freed next.
  EXPECT_EQ(jmenu_gettargetwind(), nullptr);
  receiver_free(window);
  receiver_free(assoc);
  receiver_free(named);
}

TEST_F(ProcessTest, EnableAnswersBeforeTheMenuOpens) {
  build(R"({"commands":[{"message":"ea_on","label":"On"},{"message":"ea_off","label":"Off"},
      {"message":"ea_none","label":"None"},{"message":"ea_own","label":"Own","target":"owner"}],
    "menus":[{"id":"ea_menu","label":"E","commands":["ea_on","ea_off","ea_none","ea_own"]}]})");
  (*zek->answers)["ea_on"] = 1;
  (*zek->answers)["ea_off"] = 0;
  t_jmenu *m = jmenu_lookup(S("ea_menu"));
  // Items start as enabled, disabled, enabled, disabled. After the update "ea_on" and "ea_off"
  // match their answers 1 and 0, "ea_none" has no answer and stays enabled, and "ea_own" turns
  // from disabled to enabled.
  for (long i = 1; i <= 4; i++) sysmenu_setitem(m->native, i, i % 2); /* on, off, on, off */
  Receiver *owner = receiver_new();
  (*owner->answers)["ea_own"] = 1;
  // The object passed along with "update" is the one asked about items whose target is "owner";
  // the others are asked of zek.
  object_method(m, S("update"), owner);
  std::vector<bool> enabled;
  for (auto &it : m->native->items) enabled.push_back(it.enabled);
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, true}));
  receiver_free(owner);
}

TEST_F(ProcessTest, NameCallsOnUnknownCommandsReturnMinusOne) {
  // A value to be kept: a failed getstate must not write to its output.
  long state = 5;
  EXPECT_EQ(jmenu_command_enable(S("nc_unknown"), 1), -1);
  EXPECT_EQ(jmenu_command_setstate(S("nc_unknown"), 1), -1);
  EXPECT_EQ(jmenu_command_getstate(S("nc_unknown"), &state), -1);
  EXPECT_EQ(jmenu_command_settext(S("nc_unknown"), "x"), -1);
  EXPECT_EQ(jmenu_command_invert(S("nc_unknown"), 1), -1);
  EXPECT_EQ(state, 5);
}

// Stands in for the user's choice. The result is the 1-based item, and chosen names the menu it
// belongs to, since a choice need not come from the menu that was opened.
long choose_second(t_sysmenu *menu, long, t_sysmenu **chosen) {
  *chosen = menu;
  return 2;
}
// 0 means that nothing was chosen, and chosen is left as it was.
long dismiss(t_sysmenu *, long, t_sysmenu **) { return 0; }

TEST_F(ProcessTest, PopupsProcessTheChoiceAndClearTheTargets) {
  build(R"({"commands":[{"message":"pu_a","label":"A"},{"message":"pu_b","label":"B"}],
    "menus":[{"id":"pu_menu","label":"P","commands":["pu_a","pu_b"]}]})");
  t_jmenu *m = jmenu_lookup(S("pu_menu"));
  Receiver *window = receiver_new();
  zek::sysmenu_setpopupchooser(dismiss);
  // Dismissing also returns 0, as a choice does, so the result does not tell the two apart. Only
  // the empty log shows that no command ran.
  EXPECT_EQ(jmenu_popup(m, (t_object *)window, 10, 10, S("pu_b")), 0);
  EXPECT_TRUE(zek->sent->empty());
  EXPECT_EQ(jmenu_gettargetwind(), nullptr);
  zek::sysmenu_setpopupchooser(choose_second);
  EXPECT_EQ(jmenu_popup(m, (t_object *)window, 10, 10, nullptr), 0);
  EXPECT_EQ(selectors(), std::vector<std::string>{"pu_b"});
  // Both targets have to be cleared once the pop-up is done, because the window they referred to
  // is freed below.
  EXPECT_EQ(jmenu_gettargetwind(), nullptr);
  EXPECT_EQ(zek::jmenu_popuptarget(), nullptr);
  receiver_free(window);
}

// The attribute's type decides how its value finds an item. A name is compared with the text, so
// beta is item 2; a number with the number in the text, so 48 is item 2 of 44, 48, 96; an index
// counts from 0, so 0 is item 1 and 2 is item 3.
TEST_F(ProcessTest, CommandAttributesMoveTheCheckMark) {
  build(R"({"commands":[
      {"message":"at_name","label":"N","enummsg":"x","enumtarget":"at_nobody","attributes":[{"name":"pick","type":"name"}]},
      {"message":"at_num","label":"U","enummsg":"x","enumtarget":"at_nobody","attributes":[{"name":"rate","type":"number"}]},
      {"message":"at_idx","label":"I","enummsg":"x","enumtarget":"at_nobody","attributes":[{"name":"slot","type":"index"}]}]})");
  struct Case {
    const char *command, *attr;
    std::vector<const char *> texts;
    t_atom first, second;
    long checked_first, checked_second; /* 1-based item of the check */
  };
  t_atom a, b, c, d, e, f;
  atom_setsym(&a, S("beta")), atom_setsym(&b, S("gamma"));
  atom_setlong(&c, 48), atom_setlong(&d, 96);
  atom_setlong(&e, 0), atom_setlong(&f, 2);
  std::vector<Case> cases = {
      {"at_name", "pick", {"alpha", "beta", "gamma"}, a, b, 2, 3},
      {"at_num", "rate", {"44", "48", "96"}, c, d, 2, 3},
      {"at_idx", "slot", {"x", "y", "z"}, e, f, 1, 3},
  };
  for (Case &k : cases) {
    t_jcommand *cmd = jcommand_lookup(S(k.command));
    ASSERT_NE(cmd, nullptr);
    t_jmenu *m = jmenu_new(S((std::string("menu_") + k.command).c_str()), S("A"), nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, 0, nullptr);
    for (const char *t : k.texts) jmenu_addenum(m, cmd, t);
    // Collects all checked positions instead of testing one, so comparing with a single entry also
    // proves that the previous mark was removed.
    auto checks = [&] {
      std::vector<long> on;
      for (long i = 1; i <= sysmenu_itemcount(m->native); i++) {
        short mark = 0;
        sysmenu_getcheck(m->native, i, &mark);
        if (mark) on.push_back(i);
      }
      return on;
    };
    object_attr_setvalueof(cmd, S(k.attr), 1, &k.first);
    EXPECT_EQ(checks(), std::vector<long>{k.checked_first}) << k.command;
    object_attr_setvalueof(cmd, S(k.attr), 1, &k.second);
    EXPECT_EQ(checks(), std::vector<long>{k.checked_second}) << k.command;
    // A symbol that matches no item takes the mark away, for number and index attributes too. Read
    // as 0, it would check item 1 of the index case.
    t_atom none;
    atom_setsym(&none, S(""));
    object_attr_setvalueof(cmd, S(k.attr), 1, &none);
    EXPECT_TRUE(checks().empty()) << k.command;
  }
}

TEST_F(ProcessTest, ToolbarStatusLeavesEnabledAloneWithoutAnOpinion) {
  build(R"({"commands":[{"message":"ts_a","label":"A","flags":17},{"message":"ts_b","label":"B"}],
    "toolbars":[{"id":"ts_bar","commands":["ts_a","ts_b"]}]})");
  t_jtoolbar *t = jtoolbar_lookup(S("ts_bar"));
  (*zek->answers)["ts_b"] = 0;
  // Neither start value is a real answer, so a field that was not written can be told from one set
  // to 0 or 1.
  long checked = -1, enabled = 7;
  EXPECT_EQ(jtoolbaritem_getstatus(t->items->at(0), nullptr, &checked, &enabled), 0);
  EXPECT_EQ(checked, 1);
  // zek has no answer for ts_a, so enabled keeps its 7 while checked is still filled in from the
  // command's state.
  EXPECT_EQ(enabled, 7);
  jtoolbaritem_getstatus(t->items->at(1), nullptr, &checked, &enabled);
  EXPECT_EQ(enabled, 0);
  // The click is sent although the status just gave 0, so the enabled answer does not hold it
  // back. The status questions themselves leave no entry in the log.
  EXPECT_EQ(jtoolbaritem_processclick(t->items->at(1), nullptr, 0, 0, 0), 0);
  EXPECT_EQ(selectors(), std::vector<std::string>{"ts_b"});
}

} // namespace
