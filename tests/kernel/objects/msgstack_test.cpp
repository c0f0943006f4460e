/* Message-stack debugger driven by a fake nested loop: stops while
   stepping, aborts, break watchpoints, and the patcher's two queries. */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kernel/objects/msgstack.h"
#include "zek/zek.h"

namespace {
// Runs the message-stack debugger without a real event loop: the fixture installs loop_run and
// loop_quit as the debugger's loop, and send() makes the push, target and pop calls that surround
// deliveries. Each stop calls loop_run, which logs "stop" and answers with abort, continue or step
// before it returns, so a stop never waits for a user. The tests then compare the order of "stop"
// and "deliver" in events. Debugger state lives outside the fixture, so it is reset before and
// after each test.
struct Loop {
  std::vector<std::string> events;
  std::string action = "step"; /* what the user does at each stop */
  int depth = 0;
};
Loop *g_loop;

void loop_run(void *d) {
  Loop *l = (Loop *)d;
  l->events.push_back("stop");
  l->depth++;
  if (l->action == "abort") msg_debug_abort();
  else if (l->action == "continue") msg_debug_continue();
  else msg_debug_step();
}
// Undoes the depth++ of loop_run, so a depth of 0 after a send means each run was paired with a
// quit.
void loop_quit(void *d) { ((Loop *)d)->depth--; }

class MsgStack : public ::testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    msg_debug_reset();
    loop_ = Loop{};
    g_loop = &loop_;
    msg_debug_loop l{loop_run, loop_quit, &loop_};
    msg_debug_setloop(&l);
    stack_ = msg_stack_current();
    // The outlet and its connections are zeroed records rather than products of outlet_new. The
    // owner supplies the source and d_x1 the destination that the queries look for; d_flags starts
    // at 0, so no connection is watched unless a test sets it.
    out_ = t_outlet{};
    out_.o_owner = &src_;
    for (int i = 0; i < 2; i++) {
      conn_[i] = t_dll{};
      conn_[i].d_x1 = &dst_[i];
    }
  }
  void TearDown() override { msg_debug_reset(); }
  /* one send from the outlet to both receivers, as the sender runs it */
  void send() {
    message_debug_push_outlet(stack_, (struct outlet *)&out_, gensym("bang"), 0, nullptr);
    for (t_dll &c : conn_) {
      // A stop happens inside this call, before "deliver" is logged, which is why events read
      // stop, then deliver.
      message_debug_outlet_target(stack_, (struct outlet *)&out_, &c);
      if (msg_debug_wantabort()) break; /* the sender drops the rest */
      loop_.events.push_back("deliver");
    }
    // Runs after a break too: the abort is cleared only when the stack empties, so a send that
    // skipped the pop would leave it pending.
    message_debug_pop_outlet(stack_, (struct outlet *)&out_);
  }
  Loop loop_;
  t_msg_stack *stack_;
  t_outlet out_;
  t_dll conn_[2];
  t_object src_{}, dst_[2]{};
};

TEST_F(MsgStack, WithTracingOffNothingIsOnTheStack) {
  EXPECT_EQ(msg_stack_objectcount(), 0);
  EXPECT_EQ(msg_stack_contains_object(&src_), 0);
  EXPECT_EQ(msg_stack_contains_object(nullptr), 0);
  EXPECT_EQ(gensym("__MSG_STACK_CURRENT__")->s_thing, (t_object *)(void *)msg_stack_current);
}

TEST_F(MsgStack, SteppingStopsBeforeEachReceiver) {
  trace_enable(1);
  msg_debug_pause();
  send();
  EXPECT_EQ(loop_.events, (std::vector<std::string>{"stop", "deliver", "stop", "deliver"}));
  EXPECT_EQ(loop_.depth, 0) << "every stop's loop was quit";
  EXPECT_FALSE(msg_debug_canstep());
  send(); /* the empty stack turned stepping off */
  // The first send logged 4 events; the second adds two deliveries and no stop, giving 6.
  EXPECT_EQ(loop_.events.size(), 6u);
}

TEST_F(MsgStack, AbortDropsTheRestUntilTheOutermostSendReturns) {
  trace_enable(1);
  msg_debug_pause();
  loop_.action = "abort";
  send();
  EXPECT_EQ(loop_.events, (std::vector<std::string>{"stop"}));
  EXPECT_FALSE(msg_debug_wantabort()) << "cleared when the stack emptied";
  loop_.action = "step";
  msg_debug_pause();
  send();
  // One event from the aborted send plus stop, deliver, stop, deliver from this one makes 5.
  EXPECT_EQ(loop_.events.size(), 5u) << "the next send is traced again";
}

TEST_F(MsgStack, BreakWatchpointStopsOnlyItsConnection) {
  trace_enable(1);
  /* the break bit the connections set; notify alone does not stop */
  conn_[0].d_flags = DLL_MONITOR_NOTIFY;
  // msg_debug_pause is not called in this test, so the single stop can come only from this flag.
  conn_[1].d_flags = DLL_MONITOR_BREAK;
  loop_.action = "continue";
  send();
  EXPECT_EQ(loop_.events, (std::vector<std::string>{"deliver", "stop", "deliver"}));
}

TEST_F(MsgStack, QueriesSeeTheSourceOfTheBaseAndEveryDestination) {
  message_debug_push_outlet(stack_, (struct outlet *)&out_, gensym("int"), 0, nullptr);
  message_debug_outlet_target(stack_, (struct outlet *)&out_, &conn_[0]);
  EXPECT_EQ(msg_stack_objectcount(), 1);
  EXPECT_EQ(msg_stack_contains_object(&src_), 1);
  EXPECT_EQ(msg_stack_contains_object(&dst_[0]), 1);
  // A receiver counts as on the stack only once it has been targeted, and the second connection
  // never was.
  EXPECT_EQ(msg_stack_contains_object(&dst_[1]), 0);
  message_debug_abort_pop_check(stack_, (struct outlet *)&out_);
  EXPECT_EQ(msg_stack_objectcount(), 0);
}

TEST_F(MsgStack, ArgumentsAreCopiedUpTo256) {
  std::vector<t_atom> av(300);
  for (auto &a : av) {
    a.a_type = ATOM_LONG;
    a.a_w.w_long = 7;
  }
  t_msg_stack_node *n = msg_stack_push(stack_, &dst_[0], gensym("list"), (long)av.size(), av.data());
  // Changed after the push: the node must still show 7, since it holds its own atoms.
  av[0].a_w.w_long = 8;
  EXPECT_EQ(n->n_argc, 256);
  EXPECT_EQ(n->n_argv[0].a_w.w_long, 7);
  msg_stack_obliterate(stack_);
  EXPECT_EQ(msg_stack_top(stack_), nullptr);
}
TEST_F(MsgStack, StacksAndNodesAreObjectsOfTheirClasses) {
  t_symbol *nobox = gensym("nobox");
  EXPECT_NE(class_findbyname(nobox, gensym("msg_stack")), nullptr);
  EXPECT_NE(class_findbyname(nobox, gensym("msg_stack_node")), nullptr);
  /* a new thread's stack registers itself without complaint */
  testing::internal::CaptureStdout();
  std::thread([] { msg_stack_current(); }).join();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  object_method(stack_, gensym("addclient"));
  t_msg_stack_node *a = msg_stack_push(stack_, &dst_[0], gensym("int"), 0, nullptr);
  t_msg_stack_node *b = msg_stack_push(stack_, &dst_[1], gensym("int"), 0, nullptr);
  EXPECT_EQ(object_method(stack_, gensym("getstackbase")), a);
  EXPECT_EQ(object_method(stack_, gensym("getstacktop")), b);
  // Asked of the base node, the size covers both nodes; index 1 is b, and index 2, one past the
  // end, gives null.
  EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getsize")), 2);
  EXPECT_EQ(object_method(a, gensym("getindex"), (void *)1), b);
  EXPECT_EQ(object_method(a, gensym("getindex"), (void *)2), nullptr);
  EXPECT_EQ(object_method(b, gensym("getdst")), &dst_[1]);
  msg_stack_obliterate(stack_); /* registered nodes leave the registry as they go */
  object_method(stack_, gensym("removeclient"));
  EXPECT_EQ(msg_stack_top(stack_), nullptr);
}
}  // namespace
