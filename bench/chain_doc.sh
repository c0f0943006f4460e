# Sourced by the benchmarks that open a chain document (open_bench.sh,
# box_memory.sh).
# doc N FILE: loadbang, N "+ 1" boxes in a chain, then "t i i" printing the
# last value and sending "quit" to the zek object
doc() {
  awk -v n="$1" 'BEGIN {
    printf "{\n\t\"patcher\" : {\n\t\t\"fileversion\" : 1,\n\t\t\"rect\" : [ 100.0, 100.0, 400.0, 300.0 ],\n\t\t\"boxes\" : [ "
    box("obj-1", "loadbang", 20)
    for (i = 1; i <= n; i++) { printf ", "; box("obj-" (i + 1), "+ 1", 20 + 30 * i) }
    printf ", "; box("obj-" (n + 2), "t i i", 20 + 30 * (n + 1))
    printf ", "; box("obj-" (n + 3), "print last", 20 + 30 * (n + 2))
    printf ", "; box("obj-" (n + 4), "if $i1 then send zek quit", 20 + 30 * (n + 2))
    printf " ],\n\t\t\"lines\" : [ "
    for (i = 1; i <= n + 1; i++) { if (i > 1) printf ", "; line("obj-" i, 0, "obj-" (i + 1), 0) }
    printf ", "; line("obj-" (n + 2), 1, "obj-" (n + 3), 0)
    printf ", "; line("obj-" (n + 2), 0, "obj-" (n + 4), 0)
    printf " ]\n\t}\n}\n"
  }
  function box(id, text, y) {
    printf "{\n\t\t\t\"box\" : {\n\t\t\t\t\"id\" : \"%s\",\n\t\t\t\t\"zekclass\" : \"newobj\",\n", id
    printf "\t\t\t\t\"text\" : \"%s\",\n\t\t\t\t\"patching_rect\" : [ 20.0, %d.0, 60.0, 20.0 ]\n\t\t\t}\n\t\t}\n", text, y
  }
  function line(s, so, d, di) {
    printf "{\n\t\t\t\"patchline\" : {\n\t\t\t\t\"source\" : [ \"%s\", %d ],\n\t\t\t\t\"destination\" : [ \"%s\", %d ]\n\t\t\t}\n\t\t}\n", s, so, d, di
  }' > "$2"
}
