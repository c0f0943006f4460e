# grid_doc N FILE: N "+ 1" boxes chained by cords, 25 columns of 64 x 24
# cells, all inside a 1600 x 1000 window (sourced by the window benchmarks)
grid_doc() {
  awk -v n="$1" 'BEGIN {
    printf "{\n\t\"patcher\" : {\n\t\t\"fileversion\" : 1,\n\t\t\"rect\" : [ 50.0, 50.0, 1650.0, 1050.0 ],\n\t\t\"boxes\" : [ "
    for (i = 0; i < n; i++) {
      if (i) printf ", "
      printf "{\n\t\t\t\"box\" : {\n\t\t\t\t\"id\" : \"obj-%d\",\n\t\t\t\t\"zekclass\" : \"newobj\",\n\t\t\t\t\"text\" : \"+ 1\",\n", i + 1
      printf "\t\t\t\t\"patching_rect\" : [ %d.0, %d.0, 56.0, 18.0 ]\n\t\t\t}\n\t\t}\n", 8 + 64 * (i % 25), 4 + 24 * int(i / 25)
    }
    printf " ],\n\t\t\"lines\" : [ "
    for (i = 1; i < n; i++) {
      if (i > 1) printf ", "
      printf "{\n\t\t\t\"patchline\" : {\n\t\t\t\t\"source\" : [ \"obj-%d\", 0 ],\n\t\t\t\t\"destination\" : [ \"obj-%d\", 0 ]\n\t\t\t}\n\t\t}\n", i, i + 1
    }
    printf " ]\n\t}\n}\n"
  }' > "$2"
}
