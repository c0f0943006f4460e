# The autocompletion test builds its documentation-database fixture itself.
if(TARGET patcher_jnewobj_autocomplete_test)
  target_link_libraries(patcher_jnewobj_autocomplete_test PRIVATE SQLite::SQLite3)
endif()
