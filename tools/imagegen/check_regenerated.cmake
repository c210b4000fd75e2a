cmake_minimum_required(VERSION 3.14) # compare_files --ignore-eol, if(IN_LIST)

# Runs the image generator into OUT and checks that it writes exactly the files committed in SRC, byte for
# byte. Usage:
#   cmake -DGEN=<tavrel_imagegen> -DSRC=<repository>/ui/images -DOUT=<scratch directory> -P check_regenerated.cmake
foreach(var GEN SRC OUT)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "check_regenerated.cmake: pass -D${var}=... (see the usage at the top of the script)")
    endif()
endforeach()

# Start from an empty directory so files left by an earlier run cannot hide a file the generator dropped.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${GEN}" "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "image generator '${GEN}' failed: ${status}")
endif()

file(GLOB generated RELATIVE "${OUT}" "${OUT}/*")
# Only the kinds of file the generator writes, so other files kept next to them are left alone.
file(GLOB committed RELATIVE "${SRC}" "${SRC}/*.ico" "${SRC}/*.png" "${SRC}/*_data.cpp")
list(SORT generated)
if(NOT generated)
    message(FATAL_ERROR "image generator '${GEN}' wrote nothing into ${OUT}")
endif()

set(problems "")
foreach(name IN LISTS generated)
    if(NOT EXISTS "${SRC}/${name}")
        string(APPEND problems "\n  ${name}: generated but not committed in ${SRC}")
        continue()
    endif()
    # The C++ source is text: allow for checkouts that turn its line ends into CRLF.
    set(options "")
    if(name MATCHES "\\.(cpp|h)$")
        set(options --ignore-eol)
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files ${options} "${SRC}/${name}" "${OUT}/${name}"
                    RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
    if(NOT differs EQUAL 0)
        string(APPEND problems "\n  ${name}: ${SRC}/${name} differs from the regenerated ${OUT}/${name}")
    endif()
endforeach()
foreach(name IN LISTS committed)
    if(NOT name IN_LIST generated)
        string(APPEND problems "\n  ${name}: committed in ${SRC} but no longer generated")
    endif()
endforeach()

if(problems)
    message(FATAL_ERROR "The committed images are out of date:${problems}\n"
                        "Regenerate them with: tavrel_imagegen ${SRC}")
endif()
list(LENGTH generated count)
message(STATUS "All ${count} generated image files match ${SRC}")
