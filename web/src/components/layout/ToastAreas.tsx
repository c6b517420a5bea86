import { ToastContainer } from "react-toastify";

/** Container id of the bottom-centre notice area: `toast(text, { containerId: NOTICE_TOAST_AREA })`. */
export const NOTICE_TOAST_AREA = "notice";

/** Operations report bottom right; brief notices (the copied-link notice) bottom centre. */
export function ToastAreas() {
  return (
    <>
      <ToastContainer
        position="bottom-right"
        autoClose={5000}
        pauseOnHover
        pauseOnFocusLoss
        closeOnClick
        draggable
        draggablePercent={80}
        theme="light"
        newestOnTop={false}
      />
      <ToastContainer
        containerId={NOTICE_TOAST_AREA}
        position="bottom-center"
        autoClose={1000}
        hideProgressBar
        closeOnClick
        pauseOnHover={false}
        pauseOnFocusLoss={false}
        closeButton={false}
        theme="light"
      />
    </>
  );
}
