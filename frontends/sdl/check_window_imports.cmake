# The window module finds the machine's functions in the program, by their mangled names, which
# carry the whole signature; the program exports those that window_imports.list names. A
# function the module calls that the program does not export (one left out of the list, or one
# whose declaration changed since the list was written) would only fail when a window run loads
# the module: this check fails the build instead.
#
# cmake -DNM=nm -DMODULE=tavik-window.so -DPROGRAM=tavik [-DCXXFILT=c++filt] [-DSTAMP=file]
#       -P check_window_imports.cmake

cmake_minimum_required(VERSION 3.20)

foreach(variable NM MODULE PROGRAM)
    if(NOT ${variable})
        message(FATAL_ERROR "check_window_imports: ${variable} is not set")
    endif()
endforeach()

# The names of the dynamic symbols of FILE of one kind (--undefined-only or --defined-only)
# whose line of nm's listing matches PATTERN, the name being its first group.
function(dynamic_symbols file kind pattern result)
    execute_process(COMMAND ${NM} -D ${kind} ${file}
        OUTPUT_VARIABLE listing ERROR_VARIABLE complaint RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "check_window_imports: ${NM} cannot read ${file}: ${complaint}")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    set(names)
    foreach(line IN LISTS lines)
        if(line MATCHES "${pattern}")
            list(APPEND names ${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(${result} "${names}" PARENT_SCOPE)
endfunction()

# The module's C++ imports without a version: those of the libraries it is linked with (the C++
# library's) all carry one, so these are the ones the program must provide.
dynamic_symbols(${MODULE} --undefined-only "^ +U (_Z[^ @]+)$" imports)
dynamic_symbols(${PROGRAM} --defined-only "^[0-9a-f]+ [TtWwVv] ([^ @]+)$" exports)

set(unexported)
foreach(symbol IN LISTS imports)
    if(NOT symbol IN_LIST exports)
        list(APPEND unexported ${symbol})
    endif()
endforeach()

# Of those, what a library the module is loaded with defines is not the program's to give: under
# the sanitizers, their runtime's operator new and delete, without a version.
if(unexported)
    execute_process(COMMAND ldd ${MODULE} OUTPUT_VARIABLE libraries)
    string(REPLACE "\n" ";" libraries "${libraries}")
    foreach(line IN LISTS libraries)
        if(line MATCHES "=> (/[^ ]+) \\(")
            dynamic_symbols(${CMAKE_MATCH_1} --defined-only "^[0-9a-f]+ [A-Za-z] (_Z[^ @]+)"
                defined)
            if(defined)
                list(REMOVE_ITEM unexported ${defined})
            endif()
        endif()
    endforeach()
endif()

set(missing)
foreach(symbol IN LISTS unexported)
    set(readable ${symbol})
    if(CXXFILT)
        execute_process(COMMAND ${CXXFILT} ${symbol} OUTPUT_VARIABLE readable
            OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    string(APPEND missing "\n    ${readable}")
endforeach()
if(missing)
    message(FATAL_ERROR "${MODULE} calls functions that ${PROGRAM} does not export with that "
        "signature (see frontends/sdl/window_imports.list):${missing}")
endif()
list(LENGTH imports count)
if(count EQUAL 0)
    message(FATAL_ERROR "check_window_imports: ${MODULE} imports nothing from the program, "
        "which cannot be right: is ${NM} GNU nm?")
endif()
if(STAMP)
    file(TOUCH ${STAMP})
endif()
