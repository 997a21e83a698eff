# pellanor_check_timer_seam(folder): fails when a source under `folder` keeps time by itself: a Qt timer, a
# deadline timer or a sleep outside the timer seam of src/core (ControlledTimer and its kinds, WaitLimit for a
# wait that blocks). Every delay of the program goes through the seam, so that tests fire it instead of
# waiting on the clock. Run at configure time, and by the test `timer_seam` on the sources as they stand
# (`cmake -DFOLDER=src -P cmake/PellanorTimerSeam.cmake`).
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()
set(_pellanor_timer_seam_files core/ControlledTimer.h core/ControlledTimer.cpp core/WaitLimit.h core/WaitLimit.cpp)
set(_pellanor_timer_words
  "QTimer|QDeadlineTimer|QBasicTimer|QChronoTimer|startTimer|timerEvent|QCoroTimer|sleepFor|qWait|msleep|usleep|nanosleep|sleep_for|sleep_until|QThread::sleep")

function(pellanor_check_timer_seam folder)
  file(GLOB_RECURSE sources RELATIVE ${folder} ${folder}/*.cpp ${folder}/*.h)
  list(SORT sources)
  set(found "")
  foreach(source ${sources})
    if(source IN_LIST _pellanor_timer_seam_files)
      continue()
    endif()
    file(STRINGS ${folder}/${source} lines REGEX "${_pellanor_timer_words}")
    if(lines)
      string(REGEX MATCHALL "${_pellanor_timer_words}" words "${lines}")
      list(REMOVE_DUPLICATES words)
      list(JOIN words ", " words)
      string(APPEND found "\n  ${source}: ${words}")
    endif()
  endforeach()
  if(found)
    message(FATAL_ERROR "Delays outside the timer seam: use PauseTimer, IntervalTimer, Deadline, DisplayTimer, "
                        "WakeTimer, FrameTimer or WaitLimit (src/core), or a queued call for the next turn of "
                        "the event loop.${found}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  pellanor_check_timer_seam(${FOLDER})
endif()
