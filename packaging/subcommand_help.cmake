# Run at build time (cmake -DPROGRAM=... -DOUTPUT=... -P subcommand_help.cmake): writes a help2man
# include file whose COMMANDS section holds the --help of every subcommand that the program's
# --help lists under "Subcommands:", so that the man page documents each command as it is built.
get_filename_component(name "${PROGRAM}" NAME)

# The --help of the program given the arguments ARGN (a subcommand), as roff lines kept as
# printed, the program named without its path.
function(help_of out)
  execute_process(COMMAND "${PROGRAM}" ${ARGN} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed: ${status}")
  endif()
  string(REPLACE "${PROGRAM}" "${name}" help "${help}")
  string(REPLACE "\\" "\\e" help "${help}")
  # A minus sign, not a hyphen, as options are typed.
  string(REPLACE "-" "\\-" help "${help}")
  # A line that opens with a dot or an apostrophe would be read as a request.
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(STRIP "${help}" help)
  set(${out} "${help}" PARENT_SCOPE)
endfunction()

help_of(main)
set(commands)
if(main MATCHES "\nSubcommands:\n(.*)$")
  # A subcommand's line opens with two spaces and its name; a wrapped description is indented more.
  string(REGEX MATCHALL "(^|\n)  [a-z][a-z0-9-]*" names "${CMAKE_MATCH_1}")
  foreach(entry ${names})
    string(STRIP "${entry}" command)
    list(APPEND commands ${command})
  endforeach()
endif()

set(text "[COMMANDS]\n")
foreach(command ${commands})
  help_of(help ${command})
  string(APPEND text ".SS \"${name} ${command}\"\n.nf\n${help}\n.fi\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
