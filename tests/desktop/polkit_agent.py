# A polkit authentication agent that never answers: it registers with polkitd for one process
# and takes every authentication it is asked to begin, without ever ending one. A caller of
# that process who asks polkit for an action that needs authentication is kept waiting.
#
#   polkit_agent.py BUS_ADDRESS PID
#
# Tells on standard output, one line each: "registered" once polkitd has taken it, then
# "begin ACTION COOKIE" for each authentication it is asked to begin and "cancel COOKIE" for
# each that polkitd calls off. Runs until it is ended.
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.PolicyKit1.AuthenticationAgent">
    <method name="BeginAuthentication">
      <arg type="s" name="action_id" direction="in"/>
      <arg type="s" name="message" direction="in"/>
      <arg type="s" name="icon_name" direction="in"/>
      <arg type="a{ss}" name="details" direction="in"/>
      <arg type="s" name="cookie" direction="in"/>
      <arg type="a(sa{sv})" name="identities" direction="in"/>
    </method>
    <method name="CancelAuthentication">
      <arg type="s" name="cookie" direction="in"/>
    </method>
  </interface>
</node>
"""
PATH = "/org/wendle16/tests/PolkitAgent"


def main(address, pid):
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    # The calls begun, never answered: held here so that no reply is ever sent for them.
    held = []

    def called(connection, sender, path, interface, method, parameters, invocation):
        if method == "BeginAuthentication":
            action, _, _, _, cookie, _ = parameters.unpack()
            held.append(invocation)
            print("begin", action, cookie, flush=True)
        else:
            (cookie,) = parameters.unpack()
            print("cancel", cookie, flush=True)
            invocation.return_value(None)

    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    bus.register_object(PATH, node.interfaces[0], called, None, None)
    # The process by its pid alone: polkitd looks up its start time and owner.
    subject = ("unix-process", {"pid": GLib.Variant("u", pid),
                                "start-time": GLib.Variant("t", 0)})
    bus.call_sync("org.freedesktop.PolicyKit1", "/org/freedesktop/PolicyKit1/Authority",
                  "org.freedesktop.PolicyKit1.Authority", "RegisterAuthenticationAgent",
                  GLib.Variant("((sa{sv})ss)", (subject, "C", PATH)), None,
                  Gio.DBusCallFlags.NONE, 10000, None)
    print("registered", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: polkit_agent.py BUS_ADDRESS PID")
    main(sys.argv[1], int(sys.argv[2]))
