# cmake -DHEADER=<PokerTransportProtocol.h> -DOUT=<NetworkState.java> -P NetworkStatesJava.cmake
# Writes the Java side's socket-state numbers from the core's enum, so the two cannot drift:
# NetworkState_connectingToServer = 3 becomes NetworkState.CONNECTING_TO_SERVER = 3.
foreach(variable HEADER OUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "NetworkStatesJava.cmake: ${variable} is not set")
  endif()
endforeach()

file(READ ${HEADER} header)
string(REGEX MATCH "enum NetworkState {[^}]*}" enum "${header}")
string(REGEX MATCHALL "NetworkState_[A-Za-z]+ = [0-9]+" entries "${enum}")
if(NOT entries)
  message(FATAL_ERROR "NetworkStatesJava.cmake: no NetworkState_<name> = <number> entries in ${HEADER}")
endif()

set(constants "")
foreach(entry ${entries})
  string(REGEX REPLACE "NetworkState_([A-Za-z]+) = ([0-9]+)" "\\1;\\2" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 value)
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name "${name}")
  string(TOUPPER "${name}" name)
  string(APPEND constants "    static final int ${name} = ${value};\n")
endforeach()

set(text "// Generated at build time from src/net/PokerTransportProtocol.h; edit the enum there.
package com.moorfield.tamarack;

/** The socket states the Java side reports to the core, numbered as the core reads them. */
final class NetworkState {
${constants}
    private NetworkState() {}
}
")
file(WRITE ${OUT} "${text}")
