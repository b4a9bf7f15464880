# Checks that the folders' includes point down only: the class layer over Win32 knows nothing
# of the subsystems above it, and the part list readers and the command line read part lists
# without the program's own folder. Every "#include "folder/..."" line of a folder's sources
# is matched against the folders it must not name.
#
#   cmake -DSOURCE=<source folder> -P IncludeLayers.cmake
if(NOT IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "SOURCE=${SOURCE} is no folder")
endif()

# Each rule: a folder, then the folders its sources must not include from.
set(rules
  "framework:app,cli,export,measure,optimizer,partlist,result,tooltip"
  "partlist:app,cli,export,framework,result,tooltip"
  "cli:app,framework,tooltip")

set(checked 0)
set(faults 0)
foreach(rule IN LISTS rules)
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 banned)
  string(REPLACE "," "|" banned "${banned}")
  file(GLOB_RECURSE sources "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.cpp")
  if(NOT sources)
    message(SEND_ERROR "${folder}/ holds no source")
    math(EXPR faults "${faults} + 1")
  endif()
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    file(RELATIVE_PATH name "${SOURCE}" "${source}")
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
