/* Command state and processing: enabling, checking and relabelling a
   command's items, the enable answer of its receiver, the update before a
   menu opens, sending a chosen item's message, pop-ups, clues and toolbar
   buttons.  The target window and pop-up target are plain globals: main
   thread only. */
#include <cstring>

#include "app/jmenu_internal.h"
#include "kernel/objects/method_cast.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"

extern "C" {
}

namespace {

// Borrowed pointers, non-null only while a pop-up is open or a message is being sent;
// jmenu_cleartargetwind drops them early if their object goes away.
t_object *g_targetwind;
t_object *g_popuptarget;

t_symbol *S(const char *s) { return gensym(s); }

bool is_command_item(t_jmenuitem *i) { return i && i->kind == JMENUITEM_COMMAND && i->command; }

/* every command item of the command, in all its menus */
template <class F> void each_item(t_jcommand *c, F f) {
  // A menu stands once in the command's list, so no item is visited twice, yet a menu holding the
  // command several times has each of those items visited. Items with no native menu are skipped,
  // since callers pass i->native straight to sysmenu calls. The vectors are walked live, so f must
  // not add or remove items.
  for (t_jmenu *m : *c->menus)
    for (t_jmenuitem *i : *m->items)
      if (i->command == c && i->kind == JMENUITEM_COMMAND && i->native) f(i);
}

t_object *getassoc(t_object *window) {
  if (!window || !object_valid(window) || !object_getmethod(window, S("getassoc"))) return nullptr;
  return (t_object *)object_method(window, S("getassoc"));
}

// Returns -1 when nobody can answer, which callers must keep apart from 0, the answer that
// disables.
long ask_updatecommand(t_object *receiver, t_symbol *name) {
  if (!receiver || !object_valid(receiver) || !object_getmethod(receiver, S("updatecommand"))) return -1;
  /* receivers that answer for a view (the console) also report through
     an out flag whether they answered; the rest take the name alone */
  long handled = 0;
  return (long)(t_ptr_int)object_method(receiver, S("updatecommand"), name, &handled);
}

} // namespace

t_object *zek::jmenu_popuptarget() { return g_popuptarget; }

extern "C" void jcommand_enable(t_jcommand *command, long state) {
  if (!command) return;
  each_item(command, [&](t_jmenuitem *i) {
    i->enabled = state != 0;
    sysmenu_setitem(i->native, i->index, state);
  });
}

extern "C" long jmenu_command_enable(t_symbol *name, long state) {
  t_jcommand *c = jcommand_lookup(name);
  if (!c) return -1;
  jcommand_enable(c, state);
  return 0;
}

extern "C" long jmenu_command_enableall_fortarget(t_symbol *target, long state) {
  // The order list can hold a command that its name no longer finds; the lookup test passes over
  // it and touches only the one currently registered.
  for (t_jcommand *c : zek::jmenu_tables().command_order)
    if (c->target == target && jcommand_lookup(c->name) == c) jcommand_enable(c, state);
  return 0;
}

extern "C" long jmenu_command_setstate(t_symbol *name, long state) {
  t_jcommand *c = jcommand_lookup(name);
  if (!c) return -1;
  // Kept on the command as well as on the items, because jtoolbaritem_getstatus reads it from
  // here, even for a command that is in no menu.
  c->state = state;
  each_item(c, [&](t_jmenuitem *i) { sysmenu_checkitem(i->native, i->index, state); });
  return 0;
}

extern "C" long jmenu_command_getstate(t_symbol *name, long *state) {
  t_jcommand *c = jcommand_lookup(name);
  if (!c) return -1;
  if (state) *state = c->state;
  return 0;
}

extern "C" long jmenu_command_settext(t_symbol *name, const char *text) {
  t_jcommand *c = jcommand_lookup(name);
  if (!c) return -1;
  each_item(c, [&](t_jmenuitem *i) {
    sysmenu_settext(i->native, i->index, text);
    // The new text is not stored in the command; this flag makes the next jmenu_updatecommand put
    // the label back.
    i->textchanged = 1;
  });
  return 0;
}

extern "C" long jmenu_command_invert(t_symbol *name, long state) {
  t_jcommand *c = jcommand_lookup(name);
  if (!c) return -1;
  t_symbol *text = state ? c->invlabel : c->label;
  each_item(c, [&](t_jmenuitem *i) {
    sysmenu_settext(i->native, i->index, text->s_name);
    i->textchanged = 1;
  });
  return 0;
}

extern "C" long jcommand_getenable(t_jcommand *command, t_object *target) {
  if (!command) return -1;
  // "owner" stands for whatever target the caller passes; any other target symbol is resolved
  // through the object bound to it at this moment.
  t_object *receiver = command->target == S("owner") ? target : (t_object *)command->target->s_thing;
  return ask_updatecommand(receiver, command->name);
}

extern "C" void jmenu_updatecommand(t_jmenuitem *i, t_object *target) {
  if (!i || !i->native) return;
  t_jmenu *menu = i->menu;
  // Items of enumerated menus get neither their label restored nor an enable query.
  if (i->kind == JMENUITEM_COMMAND && i->command && !(menu && (menu->flags & JMENU_ENUMERATED))) {
    // The label is restored before the receiver is asked, so a receiver that calls
    // jmenu_command_invert while answering has its text shown for this opening, and the flag it
    // sets brings the label back at the next one.
    if (i->textchanged) {
      sysmenu_settext(i->native, i->index, i->command->label->s_name);
      i->textchanged = 0;
    }
    long answer = jcommand_getenable(i->command, target);
    if (answer != -1) {
      i->enabled = answer != 0;
      sysmenu_setitem(i->native, i->index, answer);
    }
  } else if (i->kind == JMENUITEM_SUBMENU) {
    // A submenu is queried only on behalf of an "owner" command: its own command first, otherwise
    // the one named by the submenu's enabler. Without a target the item keeps its present state.
    t_jcommand *c = nullptr;
    if (i->command && i->command->target == S("owner") && target) c = i->command;
    else if (i->submenu && i->submenu->enabler != zek::jmenu_empty()) {
      t_jcommand *e = jcommand_lookup(i->submenu->enabler);
      if (e && e->target == S("owner")) c = e;
    }
    if (c && target) {
      long answer = ask_updatecommand(target, c->name);
      if (answer != -1) sysmenu_setitem(i->native, i->index, answer);
    }
  }
}

/* the "update" method of "menu": every item before the menu opens */
void jmenu_update_method(t_jmenu *x, t_object *target) {
  if (!x) return;
  // While a pop-up is open its target replaces the one passed in.
  if (g_popuptarget) target = g_popuptarget;
  // Iterates over a copy of the list, because the queries run receiver code that could change the
  // menu's own vector and invalidate the loop's iterators.
  std::vector<t_jmenuitem *> items = *x->items;
  for (t_jmenuitem *i : items) jmenu_updatecommand(i, target);
}

extern "C" long jmenu_command_process(t_jcommand *command, long id, t_object *window) {
  if (!command) return -1;
  t_jmenuitem *item = id ? jmenuitem_fromid(id) : nullptr;
  char text[SYSMENU_TEXT_MAX + 1] = {0};
  // The text is read before anything is sent, since the choice between name and invmsg depends on
  // what the user saw; with no item it stays empty.
  if (item && item->native) sysmenu_gettext(item->native, item->index, text);
  t_object *receiver = nullptr;
  if (command->target == S("window")) receiver = window;
  else if (command->target == S("owner") && window) receiver = getassoc(window);
  else receiver = (t_object *)command->target->s_thing;
  if (!receiver || !object_valid(receiver)) return -1;
  g_targetwind = window;
  t_atom av[3];
  t_atom rv;
  if (command->flags & JCOMMAND_TOGGLE) {
    if (item && item->native) {
      short mark = 0;
      sysmenu_getcheck(item->native, item->index, &mark);
      // Sends the state being switched to: a checked item sends 0, an unchecked one 1. The mark
      // itself is not changed here.
      atom_setlong(av, mark ? 0 : 1);
      object_method_typed(receiver, command->name, 1, av, &rv);
      if (!(command->flags & JCOMMAND_NODIRTY)) {
        t_object *z = (t_object *)S("zek")->s_thing;
        if (z && object_valid(z)) object_method_typed(z, S("optionsdirty"), 0, nullptr, &rv);
      }
    }
  } else if (command->enummsg == zek::jmenu_empty()) {
    t_symbol *msg = command->name;
    // An item showing invlabel, as after jmenu_command_invert with a nonzero state, sends invmsg;
    // with any other text, or if either symbol is empty, the command's name is sent.
    if (command->invmsg != zek::jmenu_empty() && command->invlabel != zek::jmenu_empty() &&
        !std::strcmp(text, command->invlabel->s_name))
      msg = command->invmsg;
    atom_setlong(av, id);
    object_method_typed(receiver, msg, 1, av, &rv);
  } else {
    // An enumerated command gets the item's text, then the id, then extra if it is set: two or
    // three arguments, which is what av has room for.
    atom_setsym(av, S(text));
    atom_setlong(av + 1, id);
    long ac = 2;
    if (command->extra) atom_setsym(av + ac++, command->extra);
    object_method_typed(receiver, command->name, ac, av, &rv);
  }
  g_targetwind = nullptr;
  return 0;
}

extern "C" long jmenu_process(long id, t_object *window) {
  t_jcommand *c = jcommand_fromid(id);
  if (!c) return -1;
  return jmenu_command_process(c, id, window);
}

extern "C" long jmenu_popup(t_jmenu *menu, t_object *window, long x, long y, t_symbol *commandname) {
  if (!menu) return 0;
  if (window) {
    g_targetwind = window;
    g_popuptarget = getassoc(window);
  }
  long item = 0;
  // Finds the item to pass as the initial one. Its index only has meaning inside its own native
  // menu, hence the native comparison; if several items match, the last wins, and 0 means none.
  if (commandname)
    for (t_jmenuitem *i : *menu->items)
      if (is_command_item(i) && i->command->name == commandname && i->native == menu->native) item = i->index;
  // The call takes y before x.
  long chosen = sysmenu_cmdid_popup(menu->native, y, x, item);
  long result = 0;
  // Runs before the globals are cleared, so the receiver can still reach the pop-up target. The
  // result is 0 both when nothing is chosen and when the command was sent.
  if (chosen) result = jmenu_process(chosen, window);
  g_targetwind = nullptr;
  g_popuptarget = nullptr;
  return result;
}

extern "C" t_object *jmenu_gettargetwind(void) { return g_targetwind; }

extern "C" void jmenu_cleartargetwind(t_object *window) {
  if (window && g_targetwind == window) g_targetwind = nullptr;
  if (window && g_popuptarget == window) g_popuptarget = nullptr;
}

extern "C" void jcommand_showclue(t_jcommand *command, const char *text) {
  if (!command || !text) {
    jclue_writetext(0, "", "");
    return;
  }
  t_symbol *element = command->cluename != zek::jmenu_empty() ? command->cluename : command->name;
  const char *head = nullptr, *body = nullptr;
  jclue_getmessage("commands", element->s_name, &head, &body);
  // The heading falls back from the clue's own to the item's text, then to the command's label.
  const char *h = head && head[0] ? head : (*text ? text : command->label->s_name);
  jclue_writetext(0, h, body ? body : "");
}

extern "C" void jmenu_showcmdclue(long id) {
  t_jcommand *c = jcommand_fromid(id);
  if (!c) return;
  char text[SYSMENU_TEXT_MAX + 1] = {0};
  if (t_jmenuitem *i = jmenuitem_fromid(id)) sysmenu_gettext(i->native, i->index, text);
  jcommand_showclue(c, text);
}

/* ---- toolbar buttons ------------------------------------------------------ */

extern "C" void jtoolbar_funall(t_jtoolbar *toolbar, method fn, void *arg) {
  if (!toolbar || !fn) return;
  typedef void (*itemfn)(t_jtoolbaritem *, void *);
  // The function is called through itemfn, so it must really take an item and a void pointer, and
  // must not add or remove toolbar items during the walk.
  for (t_jtoolbaritem *i : *toolbar->items) ((itemfn)(void (*)(void))fn)(i, arg);
}

extern "C" long jtoolbaritem_processclick(t_jtoolbaritem *item, t_object *window, long popup, long x, long y) {
  if (!item) return popup != 0;
  // The item's name serves as the command name to preselect. A pop-up click on an item without a
  // menu goes on to its command.
  if (item->menu && popup) return jmenu_popup(item->menu, window, x, y, item->name);
  if (item->command) return jmenu_command_process(item->command, item->command->cmdid, window);
  return popup != 0;
}

extern "C" long jtoolbaritem_getstatus(t_jtoolbaritem *item, t_object *target, long *checked, long *enabled) {
  if (!item || !item->command) return 0;
  if (checked) *checked = item->command->state;
  long answer = jcommand_getenable(item->command, target);
  // Left untouched when the receiver gives no answer, so the caller should set a default
  // beforehand.
  if (enabled && answer != -1) *enabled = answer != 0;
  return 0;
}
