# Makes the Windows download: one zip holding both programs, without their debugging information, and
# the readme with Windows line ends. Usage:
#   cmake -DX86=<32-bit Tavrel.exe> -DX64=<64-bit Tavrel.exe> -DOUT=<zip> -P make_zip.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var X86 X64 OUT)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "make_zip.cmake: pass -D${var}=... (see the usage at the top of the script)")
    endif()
endforeach()
foreach(exe X86 X64)
    if(NOT EXISTS "${${exe}}")
        message(FATAL_ERROR "make_zip.cmake: ${${exe}} is not built (make build-win)")
    endif()
endforeach()
find_program(STRIP_X86 i686-w64-mingw32-strip REQUIRED)
find_program(STRIP_X64 x86_64-w64-mingw32-strip REQUIRED)

get_filename_component(OUT "${OUT}" ABSOLUTE)
get_filename_component(out_dir "${OUT}" DIRECTORY)
set(staging "${out_dir}/windows-zip")
file(REMOVE_RECURSE "${staging}")
file(MAKE_DIRECTORY "${staging}")

foreach(arch X86 X64)
    string(TOLOWER "${arch}" suffix)
    execute_process(COMMAND "${STRIP_${arch}}" --strip-all -o "${staging}/tavrel-${suffix}.exe" "${${arch}}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "make_zip.cmake: cannot strip ${${arch}}")
    endif()
endforeach()

file(READ "${CMAKE_CURRENT_LIST_DIR}/README.txt" readme)
string(REPLACE "\r\n" "\n" readme "${readme}")
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE "${staging}/README.txt" "${readme}")

file(REMOVE "${OUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUT}" --format=zip README.txt tavrel-x64.exe tavrel-x86.exe
                WORKING_DIRECTORY "${staging}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_zip.cmake: cannot write ${OUT}")
endif()
file(REMOVE_RECURSE "${staging}")
file(SIZE "${OUT}" size)
math(EXPR kib "${size} / 1024")
message(STATUS "Windows package: ${OUT} (${kib} KiB)")
