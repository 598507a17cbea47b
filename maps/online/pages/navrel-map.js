// The map pages' slippy map and the page protocol the control scripts. ES5
// only: the control's browser engine runs the pages in its own, older
// script dialect. Inlined into OSM.html and OSM_Offline.html by the build.
//
// The control calls the global functions below by name (numbers arrive as
// doubles, coordinates in degrees, longitude first) and learns of every view
// change from a navigation to an address with "NavrelOnlineEventHandler" and
// "InvalidateMarkerAndTrack", which it cancels. The view whose bounds the
// functions report is the window less 15 pixels at the right and 1 at the
// bottom: the control lays its overlay over exactly that rectangle.
//
// Tiles are 256-pixel squares of the spherical Mercator grid (zoom z has
// 2^z by 2^z tiles, column x from the west, row y from the north).

var NavrelMap = (function (window, document) {
  'use strict';

  var TILE_SIZE = 256;
  var MIN_ZOOM = 0;
  var MAX_ZOOM = 19;
  var DEFAULT_ZOOM = 13;
  var RIGHT_MARGIN = 15;
  var BOTTOM_MARGIN = 1;
  var MAX_LATITUDE = 85.0511287798066;
  // Events while the user drags come at most this often (ms).
  var DRAG_EVENT_INTERVAL = 100;
  var EVENT_ADDRESS = 'http://navrel.invalid/NavrelOnlineEventHandler/InvalidateMarkerAndTrack?n=';

  var state = null;

  function isNumber(v) {
    return typeof v === 'number' && isFinite(v);
  }

  function clamp(v, lo, hi) {
    return v < lo ? lo : (v > hi ? hi : v);
  }

  function worldSize(zoom) {
    return TILE_SIZE * Math.pow(2, zoom);
  }

  function lngToX(lng, zoom) {
    return (lng + 180) / 360 * worldSize(zoom);
  }

  function latToY(lat, zoom) {
    var s = Math.sin(clamp(lat, -MAX_LATITUDE, MAX_LATITUDE) * Math.PI / 180);
    return (0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)) * worldSize(zoom);
  }

  function xToLng(x, zoom) {
    return x / worldSize(zoom) * 360 - 180;
  }

  function yToLat(y, zoom) {
    var n = Math.PI - 2 * Math.PI * y / worldSize(zoom);
    return 180 / Math.PI * Math.atan(0.5 * (Math.exp(n) - Math.exp(-n)));
  }

  // Longitude brought into [-180, 180).
  function wrapLng(lng) {
    var w = ((lng + 180) % 360 + 360) % 360 - 180;
    return w;
  }

  // ---------------------------------------------------------------------
  // Tile addresses.

  // A template whose ${z}, ${x} and ${y} stand for zoom, column and row.
  function fillTemplate(template, z, x, y) {
    return template.split('${z}').join(String(z))
                   .split('${x}').join(String(x))
                   .split('${y}').join(String(y));
  }

  function escapePathSegment(segment) {
    return segment.replace(/%/g, '%25').replace(/#/g, '%23').replace(/\?/g, '%3F');
  }

  // A file address template from a folder template as the control writes it
  // ("file:///" + folder with the system's separators + "/${z}/${x}/${y}.png"):
  // separators become slashes, and the characters that would end or escape
  // the path of an address are escaped. Null for anything but a file address:
  // the offline page never reaches the network.
  function fileTemplate(value) {
    var m = /^file:(.*)$/i.exec(value || '');
    if (!m) return null;
    var path = m[1].replace(/\\/g, '/').replace(/^\/\/\//, '');
    var prefix = 'file:///';
    if (/^\/\//.test(path)) prefix = 'file://';  // a network share: file://server/share
    path = path.replace(/^\/+/, '');
    if (path === '') return null;
    var segments = path.split('/');
    for (var i = 0; i < segments.length; i++) segments[i] = escapePathSegment(segments[i]);
    return prefix + segments.join('/');
  }

  function decodeQueryValue(text) {
    try {
      return decodeURIComponent(text);
    } catch (e) {
      return text;  // not valid percent-encoding: taken as it stands
    }
  }

  // The value of a query parameter of a search text ("?a=1&b=2"), decoded;
  // null when it is not there.
  function queryParameter(search, name) {
    var parts = String(search || '').replace(/^\?/, '').split('&');
    for (var i = 0; i < parts.length; i++) {
      var eq = parts[i].indexOf('=');
      var key = eq < 0 ? parts[i] : parts[i].substring(0, eq);
      if (key === name) return eq < 0 ? '' : decodeQueryValue(parts[i].substring(eq + 1));
    }
    return null;
  }

  // ---------------------------------------------------------------------
  // The view.

  function measure() {
    var el = document.documentElement;
    var w = window.innerWidth || (el && el.clientWidth) || 0;
    var h = window.innerHeight || (el && el.clientHeight) || 0;
    state.windowWidth = w;
    state.windowHeight = h;
    state.viewWidth = Math.max(1, w - RIGHT_MARGIN);
    state.viewHeight = Math.max(1, h - BOTTOM_MARGIN);
  }

  function centrePixel() {
    return {x: lngToX(state.lng, state.zoom), y: latToY(state.lat, state.zoom)};
  }

  function setCentrePixel(x, y) {
    var size = worldSize(state.zoom);
    state.lng = wrapLng(xToLng(x, state.zoom));
    state.lat = yToLat(clamp(y, 0, size), state.zoom);
  }

  function render() {
    var c = centrePixel();
    var left = c.x - state.viewWidth / 2;
    var top = c.y - state.viewHeight / 2;
    var count = Math.pow(2, state.zoom);
    var x0 = Math.floor(left / TILE_SIZE);
    var y0 = Math.max(0, Math.floor(top / TILE_SIZE));
    var x1 = Math.floor((left + state.windowWidth - 1) / TILE_SIZE);
    var y1 = Math.min(count - 1, Math.floor((top + state.windowHeight - 1) / TILE_SIZE));
    var wanted = {};
    for (var ty = y0; ty <= y1; ty++) {
      for (var tx = x0; tx <= x1; tx++) {
        var column = ((tx % count) + count) % count;
        var key = state.zoom + '/' + tx + '/' + ty;
        var img = state.tiles[key];
        if (!img) {
          img = makeTile(state.tileAddress(state.zoom, column, ty));
          state.tiles[key] = img;
        }
        img.style.left = Math.round(tx * TILE_SIZE - left) + 'px';
        img.style.top = Math.round(ty * TILE_SIZE - top) + 'px';
        wanted[key] = true;
      }
    }
    for (var k in state.tiles) {
      if (state.tiles.hasOwnProperty(k) && !wanted[k]) {
        state.pane.removeChild(state.tiles[k]);
        delete state.tiles[k];
      }
    }
  }

  function makeTile(address) {
    var img = document.createElement('img');
    img.className = 'tile';
    img.width = TILE_SIZE;
    img.height = TILE_SIZE;
    img.alt = '';
    img.onerror = function () { img.style.visibility = 'hidden'; };
    if (address) img.src = address;
    else img.style.visibility = 'hidden';
    state.pane.appendChild(img);
    return img;
  }

  // ---------------------------------------------------------------------
  // The event to the control: one navigation per round of changes.

  function fireEvent() {
    state.eventTimer = null;
    state.lastEvent = new Date().getTime();
    measure();
    render();
    state.eventCount++;
    window.location.href = EVENT_ADDRESS + state.eventCount;
  }

  function viewChanged() {
    render();
    if (state.eventTimer !== null) return;
    var delay = 0;
    if (state.drag) {
      var since = new Date().getTime() - state.lastEvent;
      delay = Math.max(0, DRAG_EVENT_INTERVAL - since);
    }
    state.eventTimer = window.setTimeout(fireEvent, delay);
  }

  // ---------------------------------------------------------------------
  // The operations behind the page protocol.

  function setZoom(zoom) {
    zoom = clamp(Math.round(zoom), MIN_ZOOM, MAX_ZOOM);
    if (zoom === state.zoom) return false;
    state.zoom = zoom;
    return true;
  }

  function zoomAbout(zoom, px, py) {
    // Keeps the place under view pixel (px, py) where it is.
    var c = centrePixel();
    var wx = c.x - state.viewWidth / 2 + px;
    var wy = c.y - state.viewHeight / 2 + py;
    var lng = xToLng(wx, state.zoom);
    var lat = yToLat(wy, state.zoom);
    if (!setZoom(zoom)) return;
    var nx = lngToX(lng, state.zoom) - px + state.viewWidth / 2;
    var ny = latToY(lat, state.zoom) - py + state.viewHeight / 2;
    setCentrePixel(nx, ny);
    viewChanged();
  }

  var api = {
    setCenter: function (lng, lat) {
      if (!isNumber(lng) || !isNumber(lat)) return;
      state.lng = wrapLng(lng);
      state.lat = clamp(lat, -MAX_LATITUDE, MAX_LATITUDE);
      viewChanged();
    },
    getCenterLng: function () { return state.lng; },
    getCenterLat: function () { return state.lat; },
    setZoomLevel: function (level, useLevel) {
      if (!isNumber(level)) return;
      var zoom = useLevel === 0 || useLevel === false ? DEFAULT_ZOOM : (level < 0 ? MIN_ZOOM : level);
      setZoom(zoom);
      viewChanged();
    },
    getZoomLevel: function () { return state.zoom; },
    zoomIn: function () {
      if (setZoom(state.zoom + 1)) viewChanged();
    },
    zoomOut: function () {
      if (setZoom(state.zoom - 1)) viewChanged();
    },
    pan: function (dx, dy) {
      if (!isNumber(dx) || !isNumber(dy)) return;
      var c = centrePixel();
      setCentrePixel(c.x + dx, c.y + dy);
      viewChanged();
    },
    resize: function () {
      // The page measures its own window: the host's numbers count borders
      // the page does not have.
      measure();
      viewChanged();
    },
    leftBound: function () { return xToLng(centrePixel().x - state.viewWidth / 2, state.zoom); },
    topBound: function () { return yToLat(centrePixel().y - state.viewHeight / 2, state.zoom); },
    rightBound: function () { return xToLng(centrePixel().x + state.viewWidth / 2, state.zoom); },
    bottomBound: function () { return yToLat(centrePixel().y + state.viewHeight / 2, state.zoom); },
    fitTrack: function (north, west, south, east) {
      if (!isNumber(north) || !isNumber(west) || !isNumber(south) || !isNumber(east)) return;
      if (north < south) { var t = north; north = south; south = t; }
      if (east < west) { var u = east; east = west; west = u; }
      var zoom = MAX_ZOOM;
      while (zoom > MIN_ZOOM &&
             (lngToX(east, zoom) - lngToX(west, zoom) > state.viewWidth ||
              latToY(south, zoom) - latToY(north, zoom) > state.viewHeight)) {
        zoom--;
      }
      state.zoom = zoom;
      setCentrePixel((lngToX(west, zoom) + lngToX(east, zoom)) / 2,
                     (latToY(north, zoom) + latToY(south, zoom)) / 2);
      viewChanged();
    },
    mapTypeId: 1
  };

  // ---------------------------------------------------------------------
  // The user's mouse.

  function eventPoint(e) {
    return {x: e.clientX, y: e.clientY};
  }

  function onMouseDown(e) {
    e = e || window.event;
    if (e.button !== 0 && e.button !== 1) return;  // left button (1 in older engines)
    state.drag = {start: eventPoint(e), centre: centrePixel(), moved: false};
    if (e.preventDefault) e.preventDefault();
    return false;
  }

  function onMouseMove(e) {
    e = e || window.event;
    if (!state.drag) return;
    var p = eventPoint(e);
    var dx = p.x - state.drag.start.x;
    var dy = p.y - state.drag.start.y;
    if (dx === 0 && dy === 0) return;
    state.drag.moved = true;
    setCentrePixel(state.drag.centre.x - dx, state.drag.centre.y - dy);
    viewChanged();
  }

  function onMouseUp() {
    if (!state.drag) return;
    var moved = state.drag.moved;
    state.drag = null;
    if (moved) viewChanged();
  }

  function onWheel(e) {
    e = e || window.event;
    var delta = e.deltaY !== undefined ? e.deltaY : -(e.wheelDelta || 0);
    if (delta === 0) return;
    var p = eventPoint(e);
    zoomAbout(state.zoom + (delta < 0 ? 1 : -1), p.x, p.y);
    if (e.preventDefault) e.preventDefault();
    return false;
  }

  function onDoubleClick(e) {
    e = e || window.event;
    var p = eventPoint(e);
    zoomAbout(state.zoom + 1, p.x, p.y);
  }

  function listen(target, name, handler) {
    if (target.addEventListener) target.addEventListener(name, handler, false);
    else target.attachEvent('on' + name, handler);
  }

  // ---------------------------------------------------------------------

  // options: tileAddress(z, x, y) -> text or null, attribution (text),
  // vendor, version.
  function start(options) {
    var container = document.getElementById('map');
    var pane = document.createElement('div');
    pane.className = 'pane';
    container.appendChild(pane);
    state = {
      lng: 8.0,
      lat: 50.0,
      zoom: DEFAULT_ZOOM,
      pane: pane,
      tiles: {},
      tileAddress: options.tileAddress,
      vendor: options.vendor || '',
      version: options.version || '',
      eventTimer: null,
      eventCount: 0,
      lastEvent: 0,
      drag: null
    };
    if (options.attribution) {
      var note = document.createElement('div');
      note.className = 'attribution';
      note.style.right = (RIGHT_MARGIN + 2) + 'px';
      note.style.bottom = (BOTTOM_MARGIN + 2) + 'px';
      note.appendChild(document.createTextNode(options.attribution));
      container.appendChild(note);
    }
    measure();
    render();
    listen(container, 'mousedown', onMouseDown);
    listen(document, 'mousemove', onMouseMove);
    listen(document, 'mouseup', onMouseUp);
    listen(container, 'dblclick', onDoubleClick);
    listen(container, 'wheel', onWheel);
    if (!('onwheel' in document)) listen(container, 'mousewheel', onWheel);
    listen(window, 'resize', function () { measure(); viewChanged(); });
  }

  // Runs fn when the map has started; answers fallback before.
  function guarded(fn, fallback) {
    return function () {
      if (state === null) return fallback;
      return fn.apply(null, arguments);
    };
  }

  return {
    start: start,
    fileTemplate: fileTemplate,
    fillTemplate: fillTemplate,
    queryParameter: queryParameter,
    guarded: guarded,
    api: api,
    vendor: function () { return state ? state.vendor : ''; },
    version: function () { return state ? state.version : ''; }
  };
})(window, document);

// The page protocol: global functions, so the control finds them by name on
// the page's script object.
var SetCenter = NavrelMap.guarded(NavrelMap.api.setCenter);
var GetCenterLng = NavrelMap.guarded(NavrelMap.api.getCenterLng, 0);
var GetCenterLat = NavrelMap.guarded(NavrelMap.api.getCenterLat, 0);
var SetZoomLevel = NavrelMap.guarded(NavrelMap.api.setZoomLevel);
var GetZoomLevel = NavrelMap.guarded(NavrelMap.api.getZoomLevel, -1);
var ZoomIn = NavrelMap.guarded(NavrelMap.api.zoomIn);
var ZoomOut = NavrelMap.guarded(NavrelMap.api.zoomOut);
var Pan = NavrelMap.guarded(NavrelMap.api.pan);
var Resize = NavrelMap.guarded(NavrelMap.api.resize);
var GetLeftBound = NavrelMap.guarded(NavrelMap.api.leftBound, 0);
var GetTopBound = NavrelMap.guarded(NavrelMap.api.topBound, 0);
var GetRightBound = NavrelMap.guarded(NavrelMap.api.rightBound, 0);
var GetBottomBound = NavrelMap.guarded(NavrelMap.api.bottomBound, 0);
var FitTrack = NavrelMap.guarded(NavrelMap.api.fitTrack);
// The street map has one map type.
var SetMapTypeId = NavrelMap.guarded(function () {});
var GetMapTypeId = NavrelMap.guarded(function () { return NavrelMap.api.mapTypeId; }, 1);
var GetVendor = function () { return NavrelMap.vendor(); };
var GetVersion = function () { return NavrelMap.version(); };
