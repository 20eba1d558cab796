# Read by ctest (not by CMake's configure step) after every program's discovered tests: labels
# and locks given by test, which gtest_discover_tests can only give a whole program.
#   gw_test_programs   the GoogleTest programs (set by the file that includes this one)
#
# RESOURCE_LOCK: the window tests share the run's one X server, so one runs at a time and no
# window lies over another's screenshot (x_server); a test that starts the web engine (its
# processes, a renderer each, take more than a processor while they start) holds web_engine, so
# that ctest -j does not start eight engines at once beside the rest.
#
# LABELS: each test has its program's name; the cases that need the optimised build have
# "main_build" too. CI runs every test once under the sanitizers and, in the main build, only
# these: their point is the size of what they handle (a million rows, a large preview written
# behind its first page) at the speed users meet it, or they skip themselves in an
# instrumented build. Names are regular expressions over ctest's test names.
set(gw_main_build_tests
  "^AppWindow[A-Za-z]*\\.(ALargeSavePages|APreview)"
  "^PreviewWindow\\."
  "^DesignWindowLargeExport\\."
  "^DesignWindowPreviewBehind\\."
  "OutputIdentity\\.AMillionAndOneRows"
  "StreamingExport\\.AMillionRowsArePagedAlike"
)
# Programs every test of which starts the web engine, and the tests of other programs that do
# (the designer's page checker is a web engine of its own).
set(gw_web_engine_programs test_ui_web test_ui_web_window test_app_window)
set(gw_web_engine_tests
  "^DesignWindow\\.(EmptyAddressesMakeNoLinkNorPicture|PreviewOfHostileColumnNamesRunsNoScript|SetsUnderAwkwardNamesOpenAndNavigateInTheBrowser)$"
  "^PagesInBrowser\\."
)

foreach(gw_program IN LISTS gw_test_programs)
  foreach(gw_test IN LISTS ${gw_program}_TESTS)
    set(gw_labels ${gw_program})
    set(gw_locks)
    foreach(gw_pattern IN LISTS gw_main_build_tests)
      if(gw_test MATCHES "${gw_pattern}")
        list(APPEND gw_labels main_build)
        break()
      endif()
    endforeach()
    if(gw_program MATCHES "_window$")
      list(APPEND gw_locks x_server)
    endif()
    # (ctest reads this under CMake's oldest policies, which have no if(IN_LIST).)
    list(FIND gw_web_engine_programs ${gw_program} gw_web_engine_program)
    if(gw_web_engine_program GREATER -1)
      list(APPEND gw_locks web_engine)
    else()
      foreach(gw_pattern IN LISTS gw_web_engine_tests)
        if(gw_test MATCHES "${gw_pattern}")
          list(APPEND gw_locks web_engine)
          break()
        endif()
      endforeach()
    endif()
    set_tests_properties("${gw_test}" PROPERTIES LABELS "${gw_labels}")
    if(gw_locks)
      set_tests_properties("${gw_test}" PROPERTIES RESOURCE_LOCK "${gw_locks}")
    endif()
  endforeach()
endforeach()
