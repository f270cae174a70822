# shellcheck shell=sh
# Sourced by the scripts that run a command in the background and answer for it: the ending
# signals (SIGTERM, SIGINT, SIGHUP) that reach the script are handed on to the command, and the
# script ends only when the command has, with the command's exit status.
#
#   catch_ending_signals AS        from now on, each ending signal is handed on to the process
#                                  in $handed_to (once set): as itself (AS is "same") or as the
#                                  signal AS names; $signalled tells that one came
#   wait_handing_on PID            sets $handed_to, hands on what came before, and waits for PID
#                                  to end; its exit status is left in $handed_status
#
# A command that a script starts in the background has SIGINT ignored, and a shell cannot take
# an ignored signal back, so a script's command is best told with SIGTERM.

catch_ending_signals() {
    handed_to="" handed_as=$1 handed_signal="" signalled=""
    trap 'hand_on TERM' TERM
    trap 'hand_on INT' INT
    trap 'hand_on HUP' HUP
}

hand_on() {
    # shellcheck disable=SC2034 # the caller's to read
    handed_signal=$1 signalled=yes
    handed_now=$handed_as
    [ "$handed_now" != same ] || handed_now=$1
    [ -z "$handed_to" ] || kill -s "$handed_now" "$handed_to" 2>/dev/null || :
}

wait_handing_on() {
    handed_to=$1 handed_status=""
    [ -z "$handed_signal" ] || hand_on "$handed_signal"
    # A signal interrupts the wait; the command's own status comes with its end. Once the
    # shell has told that status, asking again answers 127.
    while :; do
        handed_signal=""
        wait "$handed_to" && waited=0 || waited=$?
        if [ "$waited" -ne 127 ] || [ -z "$handed_status" ]; then handed_status=$waited; fi
        [ -n "$handed_signal" ] || break
    done
}
