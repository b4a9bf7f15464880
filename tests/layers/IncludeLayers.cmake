# Checks that the folders' includes point down only: the class layer over Win32 knows nothing
# of the subsystems above it, the part list readers and the command line read part lists
# without the program's own folder, and the front ends, the model and the calculation run
# reach the two searches through optimizer/Search.h alone, neither search including the
# other. Every "#include "folder/..."" line of a folder's sources (of its subfolders too,
# unless the folder is written "folder/*") is matched against the folders it must not name;
# files named after a second colon are let through (the dispatcher, which runs both).
#
#   cmake -DSOURCE=<source folder> -P IncludeLayers.cmake
if(NOT IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "SOURCE=${SOURCE} is no folder")
endif()

# Each rule: a folder, then the folders its sources must not include from, then any files of
# the folder that may.
set(searches "optimizer/exact,optimizer/fewest")
set(rules
  "framework:app,cli,export,measure,optimizer,partlist,result,tooltip"
  "partlist:app,cli,export,framework,result,tooltip,${searches}"
  "cli:app,framework,tooltip,${searches}"
  "app:${searches}"
  "result:${searches}"
  "export:${searches}"
  "measure:${searches}"
  "tooltip:${searches}"
  "optimizer/*:${searches}:optimizer/Search.cpp"
  "optimizer/win32:${searches}"
  "optimizer/exact:optimizer/fewest"
  "optimizer/fewest:optimizer/exact")

set(checked 0)
set(faults 0)
foreach(rule IN LISTS rules)
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 banned)
  set(allowed "")
  list(LENGTH parts fields)
  if(fields GREATER 2)
    list(GET parts 2 allowed)
    string(REPLACE "," ";" allowed "${allowed}")
  endif()
  string(REPLACE "," "|" banned "${banned}")
  if(folder MATCHES "/\\*$")
    string(REGEX REPLACE "/\\*$" "" folder "${folder}")
    file(GLOB sources "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.cpp")
  else()
    file(GLOB_RECURSE sources "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.cpp")
  endif()
  if(NOT sources)
    message(SEND_ERROR "${folder}/ holds no source")
    math(EXPR faults "${faults} + 1")
  endif()
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    file(RELATIVE_PATH name "${SOURCE}" "${source}")
    list(FIND allowed "${name}" at)
    if(at GREATER -1)
      continue()
    endif()
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${banned})/")
    foreach(line IN LISTS includes)
      string(STRIP "${line}" line)
      message(SEND_ERROR "${name}: ${line}")
      math(EXPR faults "${faults} + 1")
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) point up or across, of ${checked} files checked")
endif()
message(STATUS "${checked} files checked, every include points down")
