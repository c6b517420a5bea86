import { useEffect, useLayoutEffect, useRef, useState, type PointerEvent } from "react";
import { createPortal } from "react-dom";
import { MenuIcon } from "@/assets/icons";
import { Icon } from "@/components/common/Icon";
import { cx } from "@/components/common/cx";
import { convertRemToPixel } from "@/shared";
import { closeStream, openCameraStream, type MediaType } from "./media-devices";

type PreviewSize = "small" | "medium";
const SIZE_CLASS: Record<PreviewSize, string> = { small: "size-[15rem]", medium: "size-[20rem]" };

/** Stops showing `stream` in `element`, if it shows it. */
function letGo(element: HTMLVideoElement | null, stream: MediaStream) {
  if (!element || element.srcObject !== stream) return;
  element.pause();
  element.srcObject = null;
}

/** The camera's live picture in a circle, floating over the page (so the recording shows it). */
export function CameraComponent({ camera }: { camera: MediaType }) {
  const video = useRef<HTMLVideoElement>(null);
  const [size, setSize] = useState<PreviewSize>("small");
  const [offset, setOffset] = useState({ x: 0, y: 0 });
  const [hover, setHover] = useState(false);
  const [pillHover, setPillHover] = useState(false);
  const drag = useRef<{ x: number; y: number; startX: number; startY: number } | null>(null);
  const place = useRef<HTMLSpanElement>(null);
  const [origin, setOrigin] = useState<{ left: number; top: number } | null>(null);

  // Shifted from its place in the top bar to the lower left, when it comes into view. It is drawn
  // at the top of the document so that no dialog or page layer covers it.
  useLayoutEffect(() => {
    const rect = place.current?.getBoundingClientRect();
    setOrigin({ left: (rect?.left ?? 0) + window.scrollX, top: (rect?.top ?? 0) + window.scrollY });
    setOffset({ x: -convertRemToPixel(10), y: window.innerHeight - convertRemToPixel(18) });
  }, []);

  const [stream, setStream] = useState<MediaStream | null>(null);
  // The element that shows the capture, while one does.
  const showing = useRef<HTMLVideoElement | null>(null);
  useEffect(() => {
    let opened: MediaStream | null = null;
    let gone = false;
    openCameraStream(camera.deviceId).then(
      (s) => {
        if (gone) closeStream(camera.deviceId, s);
        else {
          opened = s;
          setStream(s);
        }
      },
      (error: unknown) => console.error(error),
    );
    return () => {
      gone = true;
      setStream(null);
      if (!opened) return;
      // The picture lets go of the capture before its tracks end (see closeStream).
      letGo(showing.current, opened);
      closeStream(camera.deviceId, opened);
    };
  }, [camera.deviceId]);

  // The picture element exists once the preview is placed. Its cleanup runs while the element is
  // still in the page, before the capture's own cleanup ends the tracks.
  useLayoutEffect(() => {
    const element = video.current;
    if (!element || !stream) return;
    element.srcObject = stream;
    showing.current = element;
    void element.play().catch(() => undefined);
    return () => {
      showing.current = null;
      letGo(element, stream);
    };
  }, [stream, origin]);

  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    if ((e.target as HTMLElement).closest("button")) return;
    drag.current = { x: e.clientX, y: e.clientY, startX: offset.x, startY: offset.y };
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };
  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d) return;
    setOffset({ x: d.startX + e.clientX - d.x, y: d.startY + e.clientY - d.y });
  };
  const onPointerUp = () => {
    drag.current = null;
  };

  const preview = (
    <div
      data-testid="camera-preview"
      className={cx(
        "absolute z-[99999] cursor-move touch-none overflow-hidden rounded-full bg-cape-900/20 select-none",
        SIZE_CLASS[size],
      )}
      style={{ left: origin?.left ?? 0, top: origin?.top ?? 0, transform: `translate(${offset.x}px, ${offset.y}px)` }}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerUp}
      onPointerEnter={() => setHover(true)}
      onPointerLeave={() => {
        setHover(false);
        setPillHover(false);
      }}
    >
      <video ref={video} autoPlay muted playsInline className="size-full -scale-x-100 object-cover" />
      <div
        data-testid="preview-pill"
        className={cx(
          "absolute bottom-[1rem] left-1/2 flex h-[2rem] -translate-x-1/2 items-center justify-center gap-[0.25rem] rounded-full bg-black px-[0.5rem] ring-1 ring-white/20 transition-opacity duration-200",
          hover ? "opacity-100" : "pointer-events-none opacity-0",
        )}
        onPointerEnter={() => setPillHover(true)}
        onPointerLeave={() => setPillHover(false)}
      >
        {pillHover ? (
          (["small", "medium"] as const).map((s) => (
            <button
              key={s}
              type="button"
              aria-label={s === "small" ? "Ukuran kecil" : "Ukuran sedang"}
              aria-pressed={size === s}
              className="flex size-[1.5rem] cursor-pointer items-center justify-center rounded-full hover:bg-white/20"
              onClick={() => setSize(s)}
            >
              <span className={cx("rounded-full bg-white", s === "small" ? "size-[0.5rem]" : "size-[0.75rem]")} />
            </button>
          ))
        ) : (
          <Icon as={MenuIcon} pathclassname="fill-white" className="size-[1.25rem] rotate-90" />
        )}
      </div>
    </div>
  );

  return (
    <>
      <span ref={place} aria-hidden="true" />
      {origin && createPortal(preview, document.body)}
    </>
  );
}
