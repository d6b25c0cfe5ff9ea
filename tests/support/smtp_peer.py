# An SMTP server for the tests: aiosmtpd with AUTH LOGIN, in one of three
# modes (plain without STARTTLS, STARTTLS, TLS from the start). Each message it
# accepts is written as <n>.json beside the raw <n>.eml, read back with
# Python's own email parser, which serves as the independent reader.
import argparse, base64, json, logging, os, ssl, sys, warnings
from email import policy
from email.parser import BytesParser

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

args = argparse.ArgumentParser()
args.add_argument('--port', type=int, required=True)
args.add_argument('--mode', choices=['plain', 'starttls', 'tls'], required=True)
args.add_argument('--cert')
args.add_argument('--key')
args.add_argument('--user', required=True)
args.add_argument('--password', required=True)
args.add_argument('--out', required=True)
options = args.parse_args()
# aiosmtpd warns of the test's own choices (see the TLS mode below), and logs a
# client that gives up the handshake over a refused certificate as a session
# fault with its traceback; the tests judge what the peer received instead.
warnings.simplefilter('ignore')
logging.disable(logging.ERROR)


class Handler:
    count = 0

    async def handle_DATA(self, server, session, envelope):
        Handler.count += 1
        stem = os.path.join(options.out, str(Handler.count))
        with open(stem + '.eml', 'wb') as f:
            f.write(envelope.original_content)
        message = BytesParser(policy=policy.default).parsebytes(envelope.original_content)
        body = message.get_body(('plain',))
        attachments = list(message.iter_attachments())
        summary = {
            'mail_from': envelope.mail_from,
            'rcpt_tos': envelope.rcpt_tos,
            'login': logins[-1] if logins else None,
            'from': str(message['From']),
            'to': str(message['To']),
            'subject': str(message['Subject']),
            'date': str(message['Date']),
            'body': body.get_content() if body else None,
            'attachments': [{'filename': a.get_filename(), 'type': a.get_content_type(),
                             'data': base64.b64encode(a.get_content()).decode()} for a in attachments],
        }
        with open(stem + '.json.part', 'w') as f:
            json.dump(summary, f)
        os.rename(stem + '.json.part', stem + '.json')
        return '250 OK'


logins = []


def authenticate(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword):
        logins.append(auth_data.login.decode())
    ok = (mechanism == 'LOGIN' and isinstance(auth_data, LoginPassword)
          and auth_data.login.decode() == options.user and auth_data.password.decode() == options.password)
    return AuthResult(success=ok, handled=False)


context = None
if options.mode != 'plain':
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(options.cert, options.key)

kwargs = dict(hostname='127.0.0.1', port=options.port, authenticator=authenticate, auth_required=True,
              auth_require_tls=True)
if options.mode == 'starttls':
    kwargs.update(tls_context=context, require_starttls=True)
elif options.mode == 'tls':
    # aiosmtpd does not count a connection that was TLS from the start as secured.
    kwargs.update(ssl_context=context, auth_require_tls=False)
controller = Controller(Handler(), **kwargs)
controller.start()
print('ready', flush=True)
sys.stdin.read()
controller.stop()
