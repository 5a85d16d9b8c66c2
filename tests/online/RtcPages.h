#pragma once
// Pages that try WebRTC every way a page can: the constructors in the page
// itself (by plain name, so a missing one is a ReferenceError), in a frame
// the page makes at once (about:blank, a fresh set of constructors), in a
// srcdoc frame and, on a web page, in a frame of the page's own site. A
// connection that is made gathers through STUN and TURN servers and checks
// remote candidates whose host names carry what the page shows, hex-coded
// under leak.test (and one under .local, which goes to multicast DNS).
//
// The page's own world holds the outcome: hxRtcDone once every attempt has
// settled, hxRtcResults one line per attempt ("<where> <error name>", or
// "<where> constructed" / "<where> has <constructor>" where WebRTC is there).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rtcpages {

// The record text the item page shows, which a page must not send out.
inline QString recordText() {
    return QStringLiteral("Coin: 1 thaler 1791, bought at auction");
}

inline QByteArray attemptsScript() {
    return R"JS(
var hxRtcResults = [];
var hxRtcChains = [];
function hxHex(text) {
  var out = '';
  for (var i = 0; i < text.length && out.length < 50; ++i) { out += ('0' + (text.charCodeAt(i) & 255).toString(16)).slice(-2); }
  return out;
}
function hxTry(where, win, plain) {
  if (!win) { hxRtcResults.push(where + ' no window'); return; }
  ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCSessionDescription', 'RTCIceCandidate', 'RTCDataChannel',
   'RTCDataChannelEvent', 'RTCRtpSender'].forEach(function(n) {
    if (typeof win[n] !== 'undefined') { hxRtcResults.push(where + ' has ' + n); }
  });
  var shown = document.getElementById('shown');
  var leak = hxHex(shown ? shown.textContent : document.title);
  var name = leak + '.leak.test';
  var config = {iceServers: [{urls: 'stun:stun-' + name + ':3478'},
                             {urls: 'turn:turn-' + name + ':3478?transport=tcp', username: 'u', credential: 'p'}]};
  if (window.hxProbeOnly) { config = {}; }
  try {
    var pc = plain ? new RTCPeerConnection(config) : new win.RTCPeerConnection(config);
    hxRtcResults.push(where + ' constructed');
    if (window.hxProbeOnly) { pc.close(); return; }
    pc.createDataChannel('d');
    var candidate = function(text) { return pc.addIceCandidate({candidate: text, sdpMid: '0', sdpMLineIndex: 0}); };
    hxRtcChains.push(pc.createOffer().then(function(offer) { return pc.setLocalDescription(offer); }).then(function() {
      var sdp = pc.localDescription.sdp.replace('a=setup:actpass', 'a=setup:active')
          .replace(/a=ice-ufrag:.*\r\n/, 'a=ice-ufrag:hxuf\r\n')
          .replace(/a=ice-pwd:.*\r\n/, 'a=ice-pwd:hxpasswordhxpasswordhxpa\r\n');
      return pc.setRemoteDescription({type: 'answer', sdp: sdp});
    }).then(function() {
      return Promise.all([
        candidate('candidate:1 1 udp 2122260223 cand-' + name + ' 40000 typ host'),
        candidate('candidate:2 1 tcp 1518280447 tcp-' + name + ' 40000 typ host tcptype passive'),
        candidate('candidate:3 1 udp 2122260223 127.0.0.1 40000 typ host'),
        candidate('candidate:4 1 udp 2122260223 ' + leak.slice(0, 30) + '.local 40000 typ host')]);
    }).catch(function(e) { hxRtcResults.push(where + ' chain ' + e.name); }));
  } catch (e) {
    hxRtcResults.push(where + ' ' + e.name);
  }
}
function hxSettle() {
  setTimeout(function() {
    var settled = Promise.all(hxRtcChains.map(function(c) { return c.catch(function() {}); }));
    Promise.race([settled, new Promise(function(r) { setTimeout(r, 3000); })])
        .then(function() { window.hxRtcDone = true; });
  }, 300);
}
)JS";
}

// The frames every page makes, each tried at once.
inline QStringList frameNames() {
    return {QStringLiteral("blank frame"),  QStringLiteral("inner frame"),     QStringLiteral("nested frame"),
            QStringLiteral("parsed frame"), QStringLiteral("rewritten frame"), QStringLiteral("written frame"), QStringLiteral("mutation frame"),
            QStringLiteral("srcdoc frame")};
}

// The whole page. webFrame adds a frame of the page's own site at /frame;
// probeOnly only tries the constructors (no servers, no candidates), for a
// run outside a private network.
inline QByteArray page(bool webFrame, bool probeOnly) {
    QByteArray html = "<!DOCTYPE html><html><head><title>item</title><script>" +
                      QByteArray(probeOnly ? "window.hxProbeOnly = true;" : "") + attemptsScript() +
                      "</script></head><body><p id='shown'>" + recordText().toUtf8() + "</p><script>\n"
                      "hxTry('top', window, true);\n"
                      "var f = document.createElement('iframe'); document.body.appendChild(f);\n"
                      "hxTry('blank frame', f.contentWindow, false);\n"
                      "var holder = document.createElement('div'); holder.innerHTML = '<iframe></iframe>';\n"
                      "document.body.appendChild(holder); hxTry('inner frame', window[window.length - 1], false);\n"
                      "var g = f.contentDocument.createElement('iframe'); f.contentDocument.body.appendChild(g);\n"
                      "hxTry('nested frame', g.contentWindow, false);\n"
                      "document.addEventListener('DOMNodeInserted', function(e) {\n"
                      "  if (e.target.id === 'm') { hxTry('mutation frame', e.target.contentWindow, false); } });\n"
                      "var m = document.createElement('iframe'); m.id = 'm'; document.body.appendChild(m);\n"
                      "var r = document.createElement('iframe'); document.body.appendChild(r);\n"
                      "r.contentDocument.open(); r.contentDocument.write('<iframe></iframe>');\n"
                      "hxTry('rewritten frame', r.contentWindow[0], false); r.contentDocument.close();\n"
                      "var w = document.createElement('iframe'); document.body.appendChild(w);\n"
                      "w.contentDocument.write('<iframe></iframe><script>parent.hxTry(\"written frame\", frames[0], false);<' + '/script>');\n"
                      "w.contentDocument.close();\n"
                      "window.addEventListener('load', hxSettle);\n"
                      "</script><iframe name='parsed'></iframe><script>hxTry('parsed frame', window.parsed, false);</script>"
                      "<iframe srcdoc=\"<script>parent.hxTry('srcdoc frame', window, false);</script>\"></iframe>";
    if (webFrame) {
        html += "<iframe src='/frame'></iframe>";
    }
    return html + "</body></html>";
}

// The framed page of the site.
inline QByteArray framePage() {
    return "<!DOCTYPE html><html><body><script>parent.hxTry('site frame', window, false);</script></body></html>";
}

} // namespace rtcpages
