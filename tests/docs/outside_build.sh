#!/bin/sh
# The build lines of docs/usage.md, run as written on a tiny program and two
# tiny bundles: the program reads the engine's dsp_chainsize and starts the
# kernel; zekruntime opens a document whose boxes come from the bundles.
# usage: outside_build.sh SOURCE_TREE BUILD_TREE SANITIZER
set -eu
src=$1 build=$2 sanitize=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# the first shell block of the section, without its two settings
awk '/^## Building a program or a plug-in outside the tree/ {in_sec=1; next}
     in_sec && /^## / {exit}
     in_sec && /^```sh/ {in_block=1; next}
     in_block && /^```/ {exit}
     in_block && !/^[ZB]=/ {print}' "$src/docs/usage.md" > lines.sh
grep -q 'g++ prog.cpp' lines.sh || { echo "no build lines found in docs/usage.md"; exit 1; }

cat > prog.cpp <<'CPP'
#include <cstdio>
#include "zek/zek.h"
#include "zek/zek_dsp.h"
int main() {
  zek_kernel_init();
  t_atom a;
  atom_setlong(&a, 5);
  printf("kernel up, chain %d, atom %ld\n", dsp_chainsize, (long)atom_getlong(&a));
  return 0;
}
CPP
cat > myobj.cpp <<'CPP'
#include "zek/zek.h"
namespace {
struct Doubler { t_object ob; t_outlet *out; };
t_class *s_class;
void *doubler_new() {
  Doubler *x = (Doubler *)object_alloc(s_class);
  if (x) x->out = (t_outlet *)intout(x);
  return x;
}
void doubler_int(Doubler *x, long n) { outlet_int(x->out, 2 * n); }
}
ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  s_class = class_new("myobj", (method)doubler_new, nullptr, sizeof(Doubler), nullptr, 0);
  class_addmethod(s_class, (method)doubler_int, "int", ATOM_LONG, 0);
  class_register(gensym("box"), s_class);
  return 0;
}
CPP
cat > mysig.cpp <<'CPP'
#include "zek/zek.h"
#include "zek/zek_dsp.h"
namespace {
struct Sig { t_pxobject ob; };
t_class *s_class;
void *sig_new() {
  Sig *x = (Sig *)object_alloc(s_class);
  if (x) z_dsp_setup(&x->ob, 1);
  post("mysig~: made, signal rate %d", (int)sys_getsr());
  return x;
}
void sig_free(Sig *x) { z_dsp_free(&x->ob); }
}
ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  s_class = class_new("mysig~", (method)sig_new, (method)sig_free, sizeof(Sig), nullptr, 0);
  class_dspinit(s_class);
  class_register(gensym("box"), s_class);
  return 0;
}
CPP

Z=$src B=$build sh -eux lines.sh

# a program built without the sanitizers loads a library built with them
# only when their runtime comes first
preload=
if [ "$sanitize" = address ]; then preload=$(g++ -print-file-name=libasan.so); fi
if [ "$sanitize" = thread ]; then preload=$(g++ -print-file-name=libtsan.so); fi
out=$(LD_PRELOAD=$preload ASAN_OPTIONS=detect_leaks=0 ./prog)
echo "$out"
[ "$out" = "kernel up, chain 0, atom 5" ] || { echo "the program said: $out"; exit 1; }

box() {  # id, text, y
  printf '{"box":{"id":"%s","zekclass":"newobj","patching_rect":[20,%s,120,20],"text":"%s"}}' "$1" "$3" "$2"
}
line() { printf '{"patchline":{"source":["%s",%s],"destination":["%s",0]}}' "$1" "$2" "$3"; }
{
  printf '{"patcher":{"fileversion":1,"rect":[50,50,400,300],"boxes":['
  box a loadbang 20; printf ,; box b "t 1 7" 50; printf ,; box c myobj 80; printf ,
  box d "print outside" 110; printf ,; box e "mysig~" 140; printf ,
  box f 'if $i1 then send zek quit' 170
  printf '],"lines":['
  line a 0 b; printf ,; line b 1 c; printf ,; line c 0 d; printf ,; line b 0 f
  printf ']}}'
} > outside.zekpat
status=0
out=$(env -u DISPLAY timeout 60 "$build/bin/zekruntime" outside.zekpat 2>&1) || status=$?
echo "$out"
[ $status = 0 ] || { echo "zekruntime ended with $status"; exit 1; }
echo "$out" | grep -q '^outside: 14$' || { echo "the bundle's box did not answer"; exit 1; }
echo "$out" | grep -q '^mysig~: made' || { echo "the signal bundle's box was not made"; exit 1; }
