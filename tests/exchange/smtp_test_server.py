#!/usr/bin/python3
"""A local SMTP server for the mail tests, and the parser that reads what it got.

serve DIR [--user U --password P] [--starttls CERT KEY | --implicit-tls CERT KEY]
      [--reject TEXT] [--reject-data TEXT]
      [--drop-after N | --close-after N | --stop-after N]
    Listens on 127.0.0.1 on a free port, prints "READY <port>" and stores every
    accepted message as DIR/NNN.eml with DIR/NNN.json (envelope, client port,
    whether the session was encrypted), and the client port of every
    successful login in DIR/logins.txt. Recipients containing TEXT are refused
    at RCPT; with --reject-data, messages to them are refused after their data.
    After N messages on one connection, --drop-after cuts the connection at the
    next MAIL without a word and --close-after answers it "421" and closes;
    after N messages in all, --stop-after cuts the connection and stops listening.
parse FILE
    Prints the message as JSON, decoded by Python's e-mail parser.
"""

import argparse
import asyncio
import base64
import email
import email.header
import email.utils
import email.policy
import json
import os
import signal
import socket
import ssl
import sys
import threading

def serve(args):
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword

    lock = threading.Lock()
    counter = [0]

    controller_of = []

    class Handler:
        async def handle_MAIL(self, server, session, envelope, address, mail_options):
            done = getattr(session, "messages", 0)
            with lock:
                total = counter[0]
            if args.drop_after is not None and done >= args.drop_after:
                server.transport.abort()
            elif args.close_after is not None and done >= args.close_after:
                asyncio.get_running_loop().call_soon(server.transport.close)
                return "421 4.7.0 Too many messages in this connection, closing"
            elif args.stop_after is not None and total >= args.stop_after:
                controller_of[0].server.close()
                server.transport.abort()
            envelope.mail_from = address
            envelope.mail_options.extend(mail_options)
            return "250 OK"

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if args.reject and args.reject in address:
                return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            if args.reject_data and any(args.reject_data in r for r in envelope.rcpt_tos):
                return "554 5.7.1 Message rejected: content policy"
            with lock:
                counter[0] += 1
                base = os.path.join(args.dir, "%03d" % counter[0])
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content)
            meta = {
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "client_port": session.peer[1],
                "tls": server.transport.get_extra_info("ssl_object") is not None,
                "login": (session.auth_data.login.decode("utf-8")
                          if isinstance(session.auth_data, LoginPassword) else None),
            }
            with open(base + ".json", "w") as f:
                json.dump(meta, f)
            session.messages = getattr(session, "messages", 0) + 1
            return "250 2.0.0 Message accepted"

    def authenticator(server, session, envelope, mechanism, auth_data):
        if (isinstance(auth_data, LoginPassword)
                and auth_data.login.decode("utf-8") == args.user
                and auth_data.password.decode("utf-8") == args.password):
            with lock, open(os.path.join(args.dir, "logins.txt"), "a") as f:
                f.write("%d\n" % session.peer[1])
            return AuthResult(success=True, auth_data=auth_data)
        # handled=False lets the server answer 535; a failed but handled result
        # would be taken as a success.
        return AuthResult(success=False, handled=False)

    kwargs = {}
    if args.user is not None:
        kwargs["authenticator"] = authenticator
        kwargs["auth_required"] = True
    if args.starttls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.starttls[0], args.starttls[1])
        kwargs["tls_context"] = context
        kwargs["require_starttls"] = True
        kwargs["auth_require_tls"] = True
    elif args.implicit_tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.implicit_tls[0], args.implicit_tls[1])
        kwargs["ssl_context"] = context
        kwargs["auth_require_tls"] = False
    else:
        kwargs["auth_require_tls"] = False

    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, **kwargs)
    controller_of.append(controller)
    controller.start()
    print("READY %d" % port, flush=True)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *unused: stop.set())
    signal.signal(signal.SIGINT, lambda *unused: stop.set())
    while not stop.wait(0.2):
        pass
    controller.stop()


def display_name(header):
    # The phrase parser of email.policy.default keeps the blank between two
    # encoded words, which RFC 2047 says to drop; mail clients drop it.
    name, unused = email.utils.parseaddr(header)
    return str(email.header.make_header(email.header.decode_header(name)))


def parse(args):
    with open(args.file, "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    body = None
    attachments = []
    for part in message.walk():
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment":
            attachments.append({
                "filename": part.get_filename(),
                "content_type": part.get_content_type(),
                "data": base64.b64encode(part.get_payload(decode=True)).decode("ascii"),
            })
        elif part.get_content_type() == "text/plain" and body is None:
            body = part.get_content().replace("\r\n", "\n")
    old = email.message_from_bytes(open(args.file, "rb").read())
    old_names = [p.get_param("name") for p in old.walk() if p.get_content_disposition() == "attachment"]
    result = {
        "subject": str(message["Subject"]),
        "from": str(message["From"]),
        "from_name": display_name(old["From"]),
        "from_address": message["From"].addresses[0].addr_spec,
        "reply_to": message["Reply-To"].addresses[0].addr_spec,
        "to": message["To"].addresses[0].addr_spec,
        "to_name": display_name(old["To"]),
        "date_valid": message["Date"].datetime is not None,
        "message_id": str(message["Message-ID"]),
        "defects": [type(d).__name__ for p in message.walk() for d in p.defects],
        "body": body,
        "attachments": attachments,
        # "name=" of the attachment type as written, decoded the way old clients do
        "old_names": [str(email.header.make_header(email.header.decode_header(n))) for n in old_names if n],
    }
    json.dump(result, sys.stdout, ensure_ascii=False)


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    s = commands.add_parser("serve")
    s.add_argument("dir")
    s.add_argument("--user")
    s.add_argument("--password")
    s.add_argument("--starttls", nargs=2, metavar=("CERT", "KEY"))
    s.add_argument("--implicit-tls", nargs=2, metavar=("CERT", "KEY"))
    s.add_argument("--reject")
    s.add_argument("--reject-data")
    s.add_argument("--drop-after", type=int)
    s.add_argument("--close-after", type=int)
    s.add_argument("--stop-after", type=int)
    p = commands.add_parser("parse")
    p.add_argument("file")
    args = parser.parse_args()
    serve(args) if args.command == "serve" else parse(args)


if __name__ == "__main__":
    main()
