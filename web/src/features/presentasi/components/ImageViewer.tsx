import { useRef, type MouseEvent } from "react";
import { TransformComponent, TransformWrapper, type ReactZoomPanPinchContentRef } from "react-zoom-pan-pinch";

export const MIN_ZOOM = 1;
export const MAX_ZOOM = 5;
const DOUBLE_CLICK_MS = 250;

/**
 * A picture in a box that zooms (wheel, double-click) and pans (drag, gliding on after release).
 * The zoom and offset belong to the box: another picture in the same box keeps them.
 */
export function ImageViewer({ src, alt }: { src: string; alt: string }) {
  const zoom = useRef<ReactZoomPanPinchContentRef | null>(null);

  // At zoom 1 a double-click zooms to the most around the pointer; at any other zoom it returns to 1.
  const onDoubleClick = (event: MouseEvent<HTMLDivElement>) => {
    const api = zoom.current;
    if (!api) return;
    const { scale, positionX, positionY } = api.instance.transformState;
    if (scale !== MIN_ZOOM) {
      api.resetTransform(DOUBLE_CLICK_MS);
      return;
    }
    const box = event.currentTarget.getBoundingClientRect();
    const px = event.clientX - box.left;
    const py = event.clientY - box.top;
    const factor = MAX_ZOOM / scale;
    api.setTransform(px - (px - positionX) * factor, py - (py - positionY) * factor, MAX_ZOOM, DOUBLE_CLICK_MS);
  };

  return (
    <div
      data-testid="image-viewer"
      className="flex h-full w-full items-center justify-center overflow-hidden bg-cape-100"
      onDoubleClick={onDoubleClick}
    >
      <TransformWrapper
        ref={zoom}
        minScale={MIN_ZOOM}
        maxScale={MAX_ZOOM}
        // Within its bounds a picture smaller than the box is held in the box's centre (at the
        // start, after a reset and at zoom 1), and no drag pulls an edge past the box's edge.
        limitToBounds
        disablePadding
        smooth
        wheel={{ smoothStep: 0.002 }}
        doubleClick={{ disabled: true }}
        velocityAnimation={{ animationTime: 750 }}
      >
        <TransformComponent wrapperClass="!h-full !w-full" contentClass="!w-full">
          <img src={src} alt={alt} draggable={false} className="block w-full p-[1.25rem]" />
        </TransformComponent>
      </TransformWrapper>
    </div>
  );
}
